// A USI engine in a folder with a Japanese name, as the GUI's players keep
// their engines (C:\将棋 エンジン\ on Windows), named in marvek.cfg as a
// Windows editor saves it: UTF-8 with Notepad's byte-order mark, UTF-8
// without it, and Shift_JIS, the ANSI code page of a Japanese Windows.
// Under Wine each runs with the Japanese code page (932) and with an English
// one (1252), Shift_JIS with the Japanese one only; on Linux the UTF-8 files
// run. The console's text, redirected here, is UTF-8.
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dialects.h"
#include "fixture.h"

namespace marvek::e2e {
namespace {

// 将棋 エンジン
constexpr std::string_view FOLDER_UTF8 =
    "\xE5\xB0\x86\xE6\xA3\x8B \xE3\x82\xA8\xE3\x83\xB3\xE3\x82\xB8\xE3\x83\xB3";
constexpr std::string_view FOLDER_SHIFT_JIS = "\x8F\xAB\x8A\xFB \x83\x47\x83\x93\x83\x57\x83\x93";
constexpr std::string_view MARK = "\xEF\xBB\xBF";

struct Locale {
    const char* name;
    const char* lcAll;  // null: the test program's own
    bool japanese;      // Wine's ANSI code page is then 932
};

struct Encoding {
    const char* name;
    bool mark;
    bool shiftJis;  // needs the Japanese code page
};

const Encoding ENCODINGS[] = {
    {"UTF-8 with a byte-order mark", true, false},
    {"UTF-8", false, false},
    {"Shift_JIS", false, true},
};

std::vector<Locale> locales() {
    if (!onWindows()) return {{"Linux", nullptr, false}};
    return {{"Japanese code page", "ja_JP.UTF-8", true}, {"English code page", "en_US.UTF-8", false}};
}

class JapanesePath : public BridgeTest {
protected:
    void TearDown() override {
        useLocale({"", saved ? saved->c_str() : nullptr, false});
        std::error_code ignored;
        if (!folder.empty() && !HasFailure()) std::filesystem::remove_all(folder, ignored);
        BridgeTest::TearDown();
    }

    // Wine takes its ANSI code page from the locale of each program it
    // starts; the bridge started next inherits this one.
    void useLocale(const Locale& locale) {
        if (locale.lcAll == nullptr) {
            unsetenv("LC_ALL");
            return;
        }
        setenv("LC_ALL", locale.lcAll, 1);
    }

    // Lays out the engine's folder and a start directory whose marvek.cfg
    // names it in the encoding; the path as the bridge shows it, in UTF-8.
    std::string layOut(const Encoding& encoding) {
        std::filesystem::path base;
        if (onWindows()) {
            const char* prefix = std::getenv("WINEPREFIX");
            base = prefix != nullptr ? std::filesystem::path(prefix) / "drive_c" : std::filesystem::path();
        }
        dir = makeStartDir("", "", false);
        if (base.empty()) base = dir.root;
        folder = base / std::string(FOLDER_UTF8);
        std::filesystem::create_directories(folder);
        const std::string program = onWindows() ? "engine.exe" : "engine";
        std::filesystem::copy_file(launch().engine, folder / program,
                                   std::filesystem::copy_options::overwrite_existing);
        writeFile(folder / "standin.cfg", "mode=usi\nmoves=3c3d\n");
        std::filesystem::remove(folder / "standin.received");
        const std::string parent = onWindows() ? "C:\\" : base.string() + "/";
        const std::string separator = onWindows() ? "\\" : "/";
        const std::string_view written = encoding.shiftJis ? FOLDER_SHIFT_JIS : FOLDER_UTF8;
        const std::string named = parent + std::string(written) + separator + program;
        writeFile(dir.root / "marvek.cfg",
                  std::string(encoding.mark ? MARK : "") + "MONITOR_INTERVAL:50\r\nUSI_ENGINE:" + named + "\r\n");
        return parent + std::string(FOLDER_UTF8) + separator + program;
    }

    // Each locale with each encoding it can read; false when the machine
    // lacks the locale, which is then named.
    template <typename Scenario>
    void forEachCase(Scenario scenario) {
        for (const Locale& locale : locales()) {
            if (locale.lcAll != nullptr && std::setlocale(LC_ALL, locale.lcAll) == nullptr) {
                ADD_FAILURE() << "the locale " << locale.lcAll << " is missing: generate it with localedef -i "
                              << std::string_view(locale.lcAll).substr(0, 5) << " -f UTF-8 " << locale.lcAll
                              << " (scripts/test.sh does)";
                continue;
            }
            std::setlocale(LC_ALL, "C");
            for (const Encoding& encoding : ENCODINGS) {
                if (encoding.shiftJis && !locale.japanese) continue;
                SCOPED_TRACE(std::string(locale.name) + ", " + encoding.name);
                useLocale(locale);
                scenario(layOut(encoding));
                useLocale({"", saved ? saved->c_str() : nullptr, false});
                if (HasFailure()) return;
                removeStartDir(dir);
            }
        }
    }

    std::optional<std::string> saved = std::getenv("LC_ALL") != nullptr
                                           ? std::optional<std::string>(std::getenv("LC_ALL"))
                                           : std::nullopt;
    std::filesystem::path folder;
};

TEST_F(JapanesePath, CheckFindsAndNamesTheEngine) {
    forEachCase([&](const std::string& path) {
        run = startBridgeIn(dir, dir.root, {"--check"});
        ASSERT_EQ(exitStatus(60s, false), 0) << out() << err();
        EXPECT_NE(err().find("set USI Engine to : " + path + "\n"), std::string::npos) << err();
        EXPECT_NE(out().find("\n  found " + path + " as given\n"), std::string::npos) << out();
        EXPECT_NE(out().find("\nmarvek --check: the set-up works: Stand-in USI 1.0 (" + path + ") answered"),
                  std::string::npos)
            << out();
    });
}

// On a console of its own (wineconsole) the characters themselves show,
// whatever the console's code page: marvek_console_screen.exe saves what the
// screen holds after marvek --check.
TEST_F(JapanesePath, TheConsoleShowsThePath) {
    if (!onWindows()) GTEST_SKIP() << "the console's code page is a Windows matter";
    const char* build = std::getenv("MARVEK_WIN_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "scripts/windows/test.sh sets MARVEK_WIN_BUILD_DIR";
    const std::filesystem::path screenProgram = std::filesystem::path(build) / "tests" / "windows" /
                                                "marvek_console_screen.exe";
    ASSERT_TRUE(std::filesystem::exists(screenProgram)) << screenProgram;
    forEachCase([&](const std::string& path) {
        Process console = startProcess({"wineconsole", screenProgram.string(), "screen.txt",
                                        bridgePath(launch().bridge), "--check"},
                                       dir.root, dir.root / "stdout.txt", dir.root / "stderr.txt");
        ASSERT_TRUE(waitForExit(console, 60s));
        EXPECT_EQ(console.exitStatus, 0);
        const std::string screen = readFile(dir.root / "screen.txt");
        EXPECT_NE(screen.find("\nUSI engine: \"" + path + "\" (USI_ENGINE in marvek.cfg)\n"), std::string::npos)
            << screen;
        EXPECT_NE(screen.find("\n  found " + path + " as given\n"), std::string::npos) << screen;
    });
}

TEST_F(JapanesePath, TheEngineStartsAndPlays) {
    forEachCase([&](const std::string& path) {
        run = startBridge(dir);
        ASSERT_GT(run.process.pid, 0);
        ASSERT_TRUE(waitUntil([&] { return readFile(folder / "standin.received").starts_with("usi\n"); }, 20s))
            << err();
        guiWrite(dir, "/NEW\r\n");
        ASSERT_TRUE(waitUntil([&] { return reply() == "/READY\r\n"; }, 20s)) << reply() << err();
        guiWrite(dir, "+7776FU\r\n");
        ASSERT_TRUE(waitUntil([&] { return reply().starts_with("-3334FU"); }, 20s)) << reply() << err();
        EXPECT_NE(readFile(folder / "standin.received").find("usinewgame\n"), std::string::npos);
        exitBridge();
        // Redirected, stdout is written at the end.
        EXPECT_NE(out().find("\nstart: " + path + "\n"), std::string::npos) << out();
    });
}

}  // namespace
}  // namespace marvek::e2e
