// A USI engine's output, cut into reads wherever the pipe cuts it, through
// the line reader and through the session that handles each read (the
// engine's pipes closed: what the bridge sends goes nowhere). Between reads
// the GUI's side moves, asks for a move, sends the heartbeat, starts a new
// game or resigns, and a read may be an answer naming a move the position
// allows, as the fuzz bytes choose. Checked against a plain
// reading of the whole output: the lines, the transcript, the heartbeat's
// answers and the replies for the GUI.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shogi/legal.h"
#include "usi/session.h"
#include "shogi_play.h"
#include "support.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

const char* const TRANSCRIPT = "engine.log";

// A piece of the output as the line reader hands it on, and where it starts.
struct Piece {
    std::size_t at;
    std::string raw;
    std::string line;
    bool whole;
};

// The whole lines of the output read in one piece: each LF-ended line of
// at most LINE_BUFFER_SIZE bytes, its text without the LF and the CRs
// before it. Longer lines, and a last line without LF, are no command.
std::vector<Piece> wholeLinesOf(std::string_view output) {
    std::vector<Piece> lines;
    for (std::size_t start = 0, lineFeed; (lineFeed = output.find('\n', start)) != std::string_view::npos;
         start = lineFeed + 1) {
        std::string_view raw = output.substr(start, lineFeed + 1 - start);
        if (raw.size() > LINE_BUFFER_SIZE) continue;
        std::string_view line = raw.substr(0, raw.size() - 1);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({start, std::string(raw), std::string(line), true});
    }
    return lines;
}

// A line's words split at blanks and tabs.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t start = 0; (start = line.find_first_not_of(" \t", start)) != std::string_view::npos;) {
        std::size_t end = line.find_first_of(" \t", start);
        words.push_back(line.substr(start, end == std::string_view::npos ? line.size() - start : end - start));
        start = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

bool isReadyok(const Piece& piece) {
    auto words = wordsOf(piece.line);
    return piece.whole && words.size() == 1 && words[0] == "readyok";
}

bool isBestmove(const Piece& piece, std::string_view& move) {
    auto words = wordsOf(piece.line);
    if (!piece.whole || words.empty() || words[0] != "bestmove") return false;
    move = words.size() > 1 ? words[1] : std::string_view{};
    return true;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size() - 1;
        lines.push_back(text.substr(start, end + 1 - start));
    }
    return lines;
}

// What the GUI's side does before a read, as far as the session allows it
// without a word on the console (a refusal is checked elsewhere).
void act(UsiSession& session, EngineLink link, FuzzedDataProvider& input) {
    const bool idle = session.task == UsiTask::Idle && session.stage == UsiGameStage::Announced;
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
        case 1:
            if (idle) sendUsiMoveRequest(session, link);
            break;
        case 2:
            // A game at its longest refuses the move with a warning: not here.
            if (idle && session.game.plyCount < MAX_PLIES) {
                shogi::Move move = fuzz::chooseMove(session.game.board, input);
                sendUsiGuiMove(session, link, shogi::csaMove(move, true).text);
                check(session.task == UsiTask::Searching, "a checked GUI move starts a search",
                      shogi::csaMove(move, true).text);
            }
            break;
        case 3: check(checkUsiEngine(session, link, false), "a live engine within its time is not given up"); break;
        case 4: sendUsiNewGame(session, link); break;
        case 5: sendUsiResignation(session, link); break;
        default: break;
    }
}

// What one read must give, from the session's state before it and the
// whole lines the read completes.
struct Expected {
    std::string replyMove;  // the engine's USI move the reply must carry
    int warnings = 0;
};

// The engine's task as the lines move it: a readyok answers an "isready",
// the answer of a stopped search is dropped without a word, a search's
// answer is played or is the engine's loss (a warning), and a bestmove that
// answers nothing is named.
Expected expect(const UsiSession& session, const std::vector<Piece>& completed) {
    Expected expected;
    UsiTask task = session.task;
    bool newGameOwed = session.owed.newGame;
    for (const Piece& piece : completed) {
        if (isReadyok(piece)) {
            if (task == UsiTask::Loading || task == UsiTask::Readying) task = UsiTask::Idle;
            newGameOwed = false;
            continue;
        }
        std::string_view move;
        if (!isBestmove(piece, move)) continue;
        if (task == UsiTask::Stopping) {
            task = newGameOwed ? UsiTask::Readying : UsiTask::Idle;
            continue;
        }
        if (task != UsiTask::Searching && task != UsiTask::Hurried) {
            ++expected.warnings;
            continue;
        }
        task = UsiTask::Idle;
        if (move == "resign") continue;
        if (move == "win") {
            ++expected.warnings;
            continue;
        }
        shogi::Board board = session.game.board;
        shogi::MoveParse parsed = shogi::parseUsiMove(board, move);
        bool playable = parsed.ok() && shogi::checkLegal(board, parsed.move) == shogi::Illegal::None &&
                        session.game.plyCount < MAX_PLIES;
        if (!playable) {
            ++expected.warnings;
            continue;
        }
        expected.replyMove = move;
        shogi::applyMove(board, parsed.move);
        if (shogi::isMated(board)) ++expected.warnings;  // the line that says so
    }
    return expected;
}

void checkReply(const EngineEvents& output, const Expected& expected, const shogi::Board& before,
                const shogi::Board& after, std::string_view context) {
    check(output.hasReply == !expected.replyMove.empty(), "a reply comes exactly for a playable bestmove", context);
    check(output.hasMoveReport == output.hasReply, "a report comes exactly with a reply", context);
    if (!output.hasReply) {
        check(fuzz::sfenOf(after) == fuzz::sfenOf(before), "no reply, no move on the board", context);
        return;
    }
    std::string_view reply = output.reply;
    check(reply.size() == 8 && reply[7] == '\r', "a reply is the sign, six characters and CR", reply);
    check(reply[0] == (before.toMove == shogi::Side::Black ? '+' : '-'), "the reply carries the mover's sign", reply);
    shogi::MoveParse parsed = shogi::parseCsaMove(before, reply.substr(0, 7));
    check(parsed.ok(), "the reply's move parses in the position", reply);
    check(shogi::usiMove(parsed.move).text == expected.replyMove, "the reply is the engine's move", reply);
    shogi::Board played = before;
    check(shogi::applyMove(played, parsed.move) && fuzz::sfenOf(played) == fuzz::sfenOf(after),
          "the kept position is the one after the reply's move", reply);
    fuzz::checkConsistent(after, reply);
    // The report is of that move, on the position it was played on.
    const MoveReport& report = output.moveReport;
    check(shogi::usiMove(report.move).text == expected.replyMove && fuzz::sfenOf(report.before) == fuzz::sfenOf(before),
          "the report is of the reply's move, on the position before it", reply);
    check(!report.hasInfo || (report.info.score.kind != ScoreKind::None && report.info.pv[0] != '\0'),
          "the engine's view of its move has a score and a pv", reply);
}

// Text as the transcript keeps it: every LF written as CR LF.
std::string asWritten(std::string_view text) {
    std::string written;
    for (char c : text) {
        if (c == '\n') written += '\r';
        written += c;
    }
    return written;
}

// A piece of the engine's output as the transcript keeps it: its line end,
// LF or CR LF, written as one CR LF.
std::string pieceAsWritten(std::string_view raw) {
    if (!raw.ends_with('\n')) return asWritten(raw);
    raw.remove_suffix(1);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    return asWritten(raw) + "\r\n";
}

// The transcript is the output, piece by piece (line ends as CR LF), less
// every whole readyok line, with each warning right after the bestmove line
// it is about.
void checkTranscript(std::string_view transcript, const std::vector<Piece>& pieces,
                     const std::vector<std::string>& warnings, std::string_view output) {
    std::size_t at = 0;
    std::size_t warning = 0;
    for (const Piece& piece : pieces) {
        if (isReadyok(piece)) continue;
        const std::string written = pieceAsWritten(piece.raw);
        check(transcript.substr(at, written.size()) == written, "the transcript holds every non-readyok piece",
              output);
        at += written.size();
        std::string_view move;
        if (warning < warnings.size() && isBestmove(piece, move) &&
            transcript.substr(at, asWritten(warnings[warning]).size()) == asWritten(warnings[warning])) {
            at += asWritten(warnings[warning++]).size();
        }
    }
    check(warning == warnings.size(), "every warning follows its bestmove line", output);
    check(at == transcript.size(), "the transcript holds nothing else", output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enterScratchDirectory(nullptr);
    // stderr is captured around each read: a sanitizer's report goes to
    // the real one all the same.
    static const int reportTo = dup(2);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(reportTo)));
    FuzzedDataProvider input(data, size);
    auto session = std::make_unique<UsiSession>();
    EngineChannel engine;  // no pipes: what is sent goes nowhere
    Transcript transcript{std::fopen(TRANSCRIPT, "w+b")};
    check(transcript.file != nullptr, "a transcript file can be made");
    EngineLink link{engine, transcript};

    resetGame(session->game, TimeControl{});
    // As after the first game's "readyok" and "usinewgame".
    session->task = UsiTask::Idle;
    session->stage = UsiGameStage::Announced;
    const int plies = input.ConsumeIntegralInRange<int>(0, 40);
    for (int i = 0; i < plies && input.remaining_bytes() > 0; ++i) {
        check(playMove(session->game, fuzz::chooseMove(session->game.board, input), 0), "a chosen move is played");
    }

    LineCarry carry;  // the line reader on its own, beside the session's
    std::vector<Piece> pieces;
    std::string output;
    std::vector<std::string> warnings;
    while (input.remaining_bytes() > 0) {
        act(*session, link, input);
        std::string read;
        const int kind = input.ConsumeIntegralInRange<int>(0, 7);
        if (session->task == UsiTask::Searching && kind < 2) {
            // An engine's answer that can be played, so that replies are made
            // often (bytes alone seldom name a move the position allows).
            read = std::string("bestmove ") + shogi::usiMove(fuzz::chooseMove(session->game.board, input)).text +
                   (input.ConsumeBool() ? "\r\n" : "\n");
        } else if (kind == 2) {
            // A run of one byte: lines at and past the buffer's length from
            // a few input bytes, often a byte or two short of it.
            const std::size_t length = input.ConsumeBool()
                                           ? LINE_BUFFER_SIZE - input.ConsumeIntegralInRange<std::size_t>(0, 3)
                                           : input.ConsumeIntegralInRange<std::size_t>(1, LINE_BUFFER_SIZE);
            read.assign(length, input.ConsumeIntegral<char>());
        } else {
            const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, LINE_BUFFER_SIZE);
            read = input.ConsumeBytesAsString(length);
        }
        if (read.empty()) break;
        output += read;

        std::vector<Piece> completed;
        forEachLine(carry, read, [&](const EngineLine& piece) {
            std::size_t at = pieces.empty() ? 0 : pieces.back().at + pieces.back().raw.size();
            pieces.push_back({at, std::string(piece.raw), std::string(piece.line), piece.whole});
            if (piece.whole) completed.push_back(pieces.back());
        });

        const Expected expected = expect(*session, completed);
        const shogi::Board before = session->game.board;
        EngineEvents got;
        fuzz::Capture console(2);
        takeUsiOutput(*session, link, read, got);
        std::vector<std::string> told = linesOf(console.finish());
        check(static_cast<int>(told.size()) == expected.warnings, "one warning for each bestmove not relayed", output);
        checkReply(got, expected, before, session->game.board, output);
        warnings.insert(warnings.end(), told.begin(), told.end());
    }
    flushLines(carry, [&](const EngineLine& piece) {
        std::size_t at = pieces.empty() ? 0 : pieces.back().at + pieces.back().raw.size();
        pieces.push_back({at, std::string(piece.raw), std::string(piece.line), piece.whole});
    });
    quitUsiEngine(*session, link);
    closeTranscript(transcript);

    // The line reader: every byte handed on once, in order; the whole lines
    // those of the uncut output, at the same places; no piece longer than
    // the buffer a command.
    std::string handedOn;
    std::vector<Piece> whole;
    for (const Piece& piece : pieces) {
        check(!piece.whole || piece.raw.size() <= LINE_BUFFER_SIZE, "no piece longer than the buffer is a command",
              piece.raw);
        handedOn += piece.raw;
        if (piece.whole) whole.push_back(piece);
    }
    check(handedOn == output, "the bytes handed on are the output exactly", output);
    const std::vector<Piece> model = wholeLinesOf(output);
    check(whole.size() == model.size(), "the whole lines are those of the uncut output", output);
    for (std::size_t i = 0; i < model.size(); ++i) {
        check(whole[i].at == model[i].at && whole[i].raw == model[i].raw && whole[i].line == model[i].line,
              "each whole line is the uncut output's", whole[i].raw);
    }
    checkTranscript(fuzz::readWholeFile(TRANSCRIPT), pieces, warnings, output);
    return 0;
}
