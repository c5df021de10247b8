// A kept game as KIF in UTF-8 (.kifu), the way players exchange games: the
// header (開始日時, 終了日時, 手合割, 先手, 後手, 持ち時間), each move with its
// time and its side's running total, the engine's view of its moves as
// comments, then the end and its summary ("まで64手で後手の勝ち").
#pragma once

#include "records/kept_game.h"
#include "text/sink.h"

namespace marvek {

void writeKif(const KeptGame& game, TextSink& sink);

// The end as KIF writes it in the move list: "投了", "詰み", "中断" ...
const char* kifEndingWord(GameEnding ending);

// The summary KIF closes a game with, no line end: "まで64手で後手の勝ち",
// "まで30手で中断" (also for a game still going on).
void putKifSummary(TextSink& sink, const KeptGame& game, int plies);

}  // namespace marvek
