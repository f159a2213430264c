#pragma once
// The program's LIKE with the old Access character lists: the SQL function
// quarnel_like_lists(pattern, text[, escape]), registered beside quarnel_like
// (core/TextOrder.h) on every connection and in the loadable extension.
// It reads a pattern as quarnel_like does, and "[...]" in it as a character
// list that takes one character: "[a-z]", "[!abc]", "[[]" (casefold::Lists).
#include <QString>

namespace textorder {

inline constexpr const char* kLikeListsFunction = "quarnel_like_lists";

}  // namespace textorder

// The condition "column matches a LIKE pattern with character lists":
// quarnel_like_lists(?, [column], '\') with the pattern to be bound to the
// '?' (escaped as for likeCondition). Throws DbError for a column name that
// cannot be quoted.
QString likeListsCondition(const QString& column);
