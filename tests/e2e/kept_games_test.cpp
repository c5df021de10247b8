// Real games kept in RECORD_FOLDER:, read back with the field's own reader:
// tsshogi (the record library of ShogiHome), run by node on
// tests/records/check.mjs, must import the .kifu and the .csa of each game
// without error, to the moves, times and result of the engine's game.csa.
// (The GUI's resignation is not in game.csa: the bridge's console tells it.)
// Both dialects: the stand-in old engine (which thinks with
// fairy-stockfish) and the bridge speaking USI to fairy-stockfish and to
// gpsusi.
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "fixture.h"
#include "shogi/usi.h"

namespace marvek::e2e {
namespace {

namespace fs = std::filesystem;

// The command's exit status, its output and errors in `output`.
int runCommand(const std::string& command, std::string& output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct KeptCase {
    const char* name;
    const char* usiEngine;  // null: the stand-in old engine
    const char* engineName;
    int guiSkill;
    int engineSkill;
    int maxPlies;
};

class KeptGames : public BridgeTest {
protected:
    void SetUp() override {
        if (onWindows()) GTEST_SKIP() << "real games need fairy-stockfish on Linux";
        if (access(shogi::FAIRY_STOCKFISH_PATH, X_OK) != 0) {
            GTEST_SKIP() << shogi::FAIRY_STOCKFISH_PATH << " is not installed";
        }
        std::string version;
        if (runCommand("node --version", version) != 0) {
            GTEST_SKIP() << "node is not installed, so the kept games are not read with tsshogi (install nodejs)";
        }
        ASSERT_TRUE(fs::exists(fs::path(MARVEK_RECORDS_CHECK).parent_path() / "node_modules" / "tsshogi"))
            << "tsshogi is not installed for the check: run npm ci --prefix tests/records (scripts/test.sh does)";
    }

    // The stand-in GUI plays Black to the end of the game or the limit.
    void playGame(const KeptCase& c) {
        Process gui = startProcess({launch().gui, "--timeout-ms", "20000", "selfplay", "--think-ms", "30",
                                    "--max-moves", std::to_string(c.maxPlies), "--skill", std::to_string(c.guiSkill)},
                                   dir.engineDir, dir.root / "gui-output.txt", dir.root / "gui-error.txt");
        ASSERT_TRUE(waitForExit(gui, 100s)) << "the GUI did not finish the game";
        EXPECT_EQ(gui.exitStatus, 0) << readFile(dir.root / "gui-error.txt");
        EXPECT_EQ(exitStatus(), 0) << err();
    }
};

// "20261213-100000_人間_vs_<engine name ...>.kifu": the start time, the
// GUI's player by default, the engine.
bool isKeptName(const std::string& name, const std::string& engine) {
    const std::string time = name.substr(0, 15);
    for (std::size_t at = 0; at < time.size(); ++at) {
        if (at == 8 ? time[at] != '-' : (time[at] < '0' || time[at] > '9')) return false;
    }
    const std::string players = "_人間_vs_" + engine;
    return time.size() == 15 && name.starts_with("20") && name.compare(15, players.size(), players) == 0 &&
           name.ends_with(".kifu") && name.find('/') == std::string::npos;
}

TEST_F(KeptGames, TsshogiReadsEveryKeptGameAsTheEnginesRecordHasIt) {
    const KeptCase cases[] = {
        {"the old engine, outplayed", nullptr, "Stand-in Bonanza 1.0", 20, -20, 160},
        {"the old engine, stopped by the move limit", nullptr, "Stand-in Bonanza 1.0", 20, 20, 30},
        {"fairy-stockfish outplays the GUI", shogi::FAIRY_STOCKFISH_PATH, "Fairy-Stockfish", -20, 20, 160},
        {"fairy-stockfish, stopped by the move limit", shogi::FAIRY_STOCKFISH_PATH, "Fairy-Stockfish", 20, 20, 20},
        {"gpsusi", "/usr/games/gpsusi", "gpsshogi", -20, 0, 160},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.usiEngine != nullptr && access(c.usiEngine, X_OK) != 0) {
            ADD_FAILURE() << c.usiEngine << " is not installed (the test command installs it)";
            continue;
        }
        const std::string keys = "MONITOR_INTERVAL:20\nRECORD_FOLDER:records\n";
        if (c.usiEngine == nullptr) {
            startAndWaitForFirstPing(keys + "COMMAND_BEGIN:\nlimit time 0 1\nCOMMAND_END:\n",
                                     "mode=play\nthink_ms=30\nskill=" + std::to_string(c.engineSkill) + "\n");
        } else {
            dir = makeStartDir(keys + "PRIORITY:0\nUSI_ENGINE:" + c.usiEngine + "\nUSI_OPTION:" +
                                   (c.engineSkill == 0 ? "Thread=1" : "Skill Level=" + std::to_string(c.engineSkill)) +
                                   "\nCOMMAND_BEGIN:\nlimit time 0 0\nCOMMAND_END:\n",
                               "", false);
            run = startBridge(dir);
            ASSERT_TRUE(waitUntil([&] { return transcript().find("usiok") != std::string::npos; }, 20s)) << err();
        }
        playGame(c);
        if (HasFailure()) return;
        EXPECT_NE(err().find("set Record Folder to : records\n"), std::string::npos);
        EXPECT_EQ(err().find("WARNING"), std::string::npos) << err();

        // One game, named by its start and its players, the GUI's by default.
        std::string kifu;
        for (const auto& entry : fs::directory_iterator(dir.root / "records")) {
            if (entry.path().extension() == ".kifu") kifu = entry.path().filename().string();
        }
        EXPECT_TRUE(isKeptName(kifu, c.engineName)) << kifu;

        std::string output;
        int status = runCommand("node '" + std::string(MARVEK_RECORDS_CHECK) + "' '" + (dir.root / "records").string() +
                                    "' '" + (dir.engineDir / "game.csa").string() + "'" +
                                    (err().find("PLAYER RESIGNED.") != std::string::npos ? " --player-resigned" : ""),
                                output);
        EXPECT_EQ(status, 0) << output << "\ngame.csa:\n" << readFile(dir.engineDir / "game.csa");
        if (!HasFailure()) removeStartDir(dir);
    }
}

}  // namespace
}  // namespace marvek::e2e
