// The engine dialects the bridge can speak, and the one place that chooses
// among them: the old engine's pipe dialect, or USI when marvek.cfg names a
// USI engine. Everywhere else the bridge calls through the chosen table.
//
// A third dialect: a room src/<name>/ with its session struct and a
// `const Dialect` table (engine/dialect.h), a member for its session below,
// and its condition in chooseDialect.
#pragma once

#include "bonanza/dialect.h"
#include "config/settings.h"
#include "usi/dialect.h"

namespace marvek {

// Every dialect's state, held by value; only the chosen one is used.
struct DialectSessions {
    BonanzaSession bonanza;
    UsiSession usi;
};

struct ChosenDialect {
    const Dialect* table;
    void* session;
};

inline ChosenDialect chooseDialect(const BridgeSettings& settings, DialectSessions& sessions) {
    if (settings.usiEngine[0] != '\0') return {&USI_DIALECT, &sessions.usi};
    return {&BONANZA_DIALECT, &sessions.bonanza};
}

}  // namespace marvek
