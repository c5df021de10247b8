// Reads the games a bridge kept with the field's own reader, tsshogi (the
// record library of ShogiHome), and compares each with the engine's record
// of the same game.
//
//   node check.mjs <record folder> <game.csa> [--scores + | -] [--player-resigned]
//
// The folder must hold one game: <name>.kifu, <name>.csa and <name>.html.
// Both records must import without error, to the moves, the times and the
// result of game.csa (a game.csa without an end: the game was left, 中断).
// With --scores, every move of that side ("+" Black, "-" White) carries
// the engine's score as a comment ("*評価値=" or "*詰み=") in both. With
// --player-resigned, the GUI's player resigned: where game.csa shows no
// end (the old engine's record does not show the GUI's resignation), the
// records must end in a resignation after game.csa's last move; where it
// shows one (a USI game: the bridge records the resignation, or an end that
// came first, after which the resignation is ignored), that end holds.
// Exit status 0 when all holds; otherwise each fault on stderr and 1.
import fs from "node:fs";
import path from "node:path";
import { importCSA, importKIF, Move } from "tsshogi";

const args = process.argv.slice(2);
const playerResigned = args.includes("--player-resigned");
const scoresAt = args.indexOf("--scores");
const scoresSide = scoresAt >= 0 ? args[scoresAt + 1] : undefined;
const [folder, gameRecord] = args;
if (!folder || !gameRecord || (scoresAt >= 0 && !["+", "-"].includes(scoresSide))) {
  console.error("usage: node check.mjs <record folder> <game.csa> [--scores + | -] [--player-resigned]");
  process.exit(2);
}
const faults = [];
const fault = (text) => faults.push(text);

// What a record says of the game: its moves (USI), their times (seconds)
// and comments, and how it ended.
function summary(record) {
  const nodes = record.moves.slice(1);
  const moves = nodes.filter((node) => node.move instanceof Move);
  const last = nodes[nodes.length - 1];
  return {
    moves: moves.map((node) => node.move.usi),
    seconds: moves.map((node) => Math.floor(node.elapsedMs / 1000)),
    comments: moves.map((node) => node.comment),
    end: last && !(last.move instanceof Move) ? last.move.type : "interrupt",
  };
}

function read(file, importer) {
  const record = importer(fs.readFileSync(file, "utf8"));
  if (record instanceof Error) {
    fault(`${file}: tsshogi cannot read it: ${record.message}`);
    return null;
  }
  return summary(record);
}

function compare(file, kept, expected) {
  const first = (a, b) => a.findIndex((x, i) => x !== b[i]);
  if (kept.moves.length !== expected.moves.length || first(kept.moves, expected.moves) >= 0) {
    fault(`${file}: ${kept.moves.length} moves, game.csa ${expected.moves.length}; first difference at ply ${first(kept.moves, expected.moves) + 1}`);
  } else if (first(kept.seconds, expected.seconds) >= 0) {
    const ply = first(kept.seconds, expected.seconds);
    fault(`${file}: ply ${ply + 1} took ${kept.seconds[ply]} s, game.csa says ${expected.seconds[ply]} s`);
  }
  if (kept.end !== expected.end) fault(`${file}: the game ends by ${kept.end}, game.csa by ${expected.end}`);
  if (scoresSide) {
    kept.comments.forEach((comment, index) => {
      const mover = index % 2 === 0 ? "+" : "-";
      if (mover === scoresSide && !/^\*(評価値=-?[0-9]+|詰み=[先後]手勝ち)/m.test(comment)) {
        fault(`${file}: ply ${index + 1} carries no engine score (comment: ${JSON.stringify(comment)})`);
      }
    });
  }
}

const names = fs.readdirSync(folder);
const kifs = names.filter((name) => name.endsWith(".kifu"));
if (kifs.length !== 1) {
  fault(`${folder}: ${kifs.length} games (.kifu) where one was expected: ${names.join(", ")}`);
} else {
  const base = path.join(folder, kifs[0].slice(0, -".kifu".length));
  const expected = read(gameRecord, importCSA);
  if (expected && playerResigned && expected.end === "interrupt") expected.end = "resign";
  for (const extension of [".csa", ".html"]) {
    if (!fs.existsSync(base + extension)) fault(`${base}${extension} is missing`);
  }
  const leftovers = names.filter((name) => name.endsWith(".tmp"));
  if (leftovers.length > 0) fault(`${folder}: temporary files left: ${leftovers.join(", ")}`);
  const kif = read(base + ".kifu", importKIF);
  const csa = fs.existsSync(base + ".csa") ? read(base + ".csa", importCSA) : null;
  if (expected && kif) compare(base + ".kifu", kif, expected);
  if (expected && csa) compare(base + ".csa", csa, expected);
  if (expected && faults.length === 0) {
    console.log(`${kifs[0]}: ${expected.moves.length} moves, ${expected.end}; .kifu and .csa read by tsshogi`);
  }
}
for (const text of faults) console.error(text);
process.exit(faults.length === 0 ? 0 : 1);
