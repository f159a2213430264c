#include "editor/QuickAdd.h"

#include "platform/Messages.h"

namespace quickadd {

const std::vector<Spec>& specs() {
  static const std::vector<Spec> all{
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

const Spec* specFor(const QString& button) {
  for (const Spec& s : specs())
    if (s.button == button) return &s;
  return nullptr;
}

std::optional<Added> run(const Spec& spec, const Database& reference) {
  const std::optional<QString> answer = msg::input(spec.prompt, spec.title);
  if (!answer || answer->isEmpty()) return std::nullopt;
  Added added;
  added.name = spec.upperCase ? answer->toUpper() : *answer;
  try {
    added.id = reference.insert(spec.table, Row{{spec.column, added.name}});
  } catch (const DbError& e) {
    if (e.kind() != DbErrorKind::Duplicate) throw;
    msg::box(spec.duplicate, msg::Icon::None, msg::Buttons::Ok, QStringLiteral("Foutieve ingave"));
    return std::nullopt;
  }
  return added;
}

}  // namespace quickadd
