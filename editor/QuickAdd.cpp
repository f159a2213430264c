#include "editor/QuickAdd.h"

#include "core/OwnConnections.h"
#include "widgets/Messages.h"

namespace quickadd {

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all{
      {"cmdUitv", "Geef naam van nieuwe uitvoerder", "Nieuwe Uitvoerder", "Uitvoerder", "Uitvoerder", true,
       "dbcUitvoerders", "Uitvoerder staat reeds in lijst!"},
      {"cmdUitv2", "Geef naam van nieuwe uitvoerder", "Nieuwe Uitvoerder", "Uitvoerder", "Uitvoerder", true,
       "cobArtiest2", "Uitvoerder staat reeds in lijst!"},
      {"cmdTaal", "Geef nieuwe Taal", "Nieuwe Taal", "Talen", "Taal", false, "cobTaal", "Taal staat reeds in lijst!"},
      {"cmdTempo", "Geef nieuw tempo", "Nieuw Tempo", "Tempos", "Tempo", false, "cobTempo",
       "Tempo staat reeds in lijst!"},
      {"cmdGenre", "Geef nieuw Genre", "Nieuw Genre", "Genres", "Genre", false, "cobGenre",
       "Genre staat reeds in lijst!"},
      {"cmdStem", "Geef nieuwe Stem", "Nieuwe Stem", "Stemmen", "Stem", false, "cobStem", "Stem staat reeds in lijst!"},
  };
  return all;
}

const Kind* kindFor(const QString& button) {
  for (const Kind& s : kinds())
    if (s.button == button) return &s;
  return nullptr;
}

std::optional<Added> run(const Kind& kind, const Database& reference) {
  const std::optional<QString> answer = msg::input(kind.prompt, kind.title);
  if (!answer || answer->isEmpty()) return std::nullopt;
  Added added;
  added.name = kind.upperCase ? answer->toUpper() : *answer;
  // A connection that could only read is opened again first, taking over the
  // side files another program left; where it still cannot write, the
  // refusal of the moment goes to the caller and nothing is stored.
  ownconnections::forWriting(reference);
  try {
    added.id = reference.insert(kind.table, Row{{kind.column, added.name}});
  } catch (const DbError& e) {
    if (e.kind() != DbErrorKind::Duplicate) throw;
    msg::box(kind.duplicate, msg::Icon::None, msg::Buttons::Ok, QStringLiteral("Foutieve ingave"));
    return std::nullopt;
  }
  return added;
}

}  // namespace quickadd
