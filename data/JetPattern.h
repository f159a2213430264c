#pragma once
// A pattern as the user types it in the old Access style ("*" any run, "?" one
// character, "#" one digit, "[a-z]", "[!abc]" one character of a list or none
// of it, "[[]" a '[') turned into what SQLite needs: a LIKE pattern in the
// program's text order with SQL's own wildcards escaped, and the literal
// start of the pattern, so that a query can add an index-friendly range on it.
// A '[' with no ']' after it is itself (Access refuses such a pattern; taking
// it as typed is the harmless choice). A list's range runs in the program's
// case-blind order: "[a-f]" takes "E" and "é", "[a-e]" neither "é" nor "f".
#include "core/TextOrder.h"

#include <QString>

namespace jetpattern {

inline constexpr QChar kEscape = QLatin1Char(textorder::kLikeEscape);

struct SqlPattern {
  QString like;    // for Query::andLike (likeCondition), escaped with kEscape
  bool lists = false;  // like holds character lists: likeListsCondition (core/LikeLists.h)
  QString glob;    // for "column GLOB ?" when the pattern holds "#"; empty otherwise
  QString prefix;  // the literal text before the first wildcard
};

SqlPattern toSql(const QString& jetPattern);

// Upper end of the case-blind range of texts that start with prefix:
// column >= prefix AND column < upperBound(prefix).
QString upperBound(const QString& prefix);

}  // namespace jetpattern
