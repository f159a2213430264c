/*
 * Produces the names and fixed lists that the benchmark data generator draws from: performer
 * pools, song titles, composers, and the language, tempo, genre, voice and fade lists. The name
 * helpers build each name from the word tables through pick. One Random is passed by reference, so
 * every draw advances the same stream. performerPool adds candidates until it has count names that
 * differ after case folding, then shuffles them.
 */
#include "bench/generator/NamePool.h"

#include "core/CaseFold.h"

#include <QSet>
#include <QVector>

namespace benchgen {
namespace {

// Accented names come in on purpose: case-blind comparison, TAG letter "_" and
// sorting must hold for them ("ÉDITH PIAF" equals "édith piaf").
const char* const kFirstNames[] = {
    "JAN", "PIET", "KLAAS", "MARIE", "ANNA", "JOHNNY", "WILL", "FRANS", "ROB", "DANNY",
    "GERARD", "HELEN", "LIESBETH", "KAREL", "BART", "TOM", "SANDRA", "MARCO", "PETER", "ELLY",
    "RIKKIE", "ANDRÉ", "RENÉ", "JOSÉ", "CÉLINE", "ÉDITH", "ÉMILE", "FRANÇOIS", "ZOË", "BJÖRN",
    "SØREN", "GÜNTHER", "ÅSA", "ÖZLEM", "ÇAĞLA", "MAËLLE", "NOËL", "LOUIS", "JACQUES", "GEORGE",
    "DOLLY", "ELVIS", "ARETHA", "NINA", "BOB", "JOAN", "LEONARD", "WHITNEY", "DIANA", "STEVIE",
    "MICHEL", "YVES", "SERGE", "DALIDA", "HERMAN", "ADAMO", "WILLY", "CONNY", "ERIK", "LINDA",
    "ÉTIENNE", "ÍÑIGO", "ŁUCJA", "ŠTEFAN", "ÐURO", "ÆLFRIC", "ILSE", "MARCO", "LUC", "WIM",
};
const char* const kLastNames[] = {
    "JANSEN", "DE VRIES", "VAN DIJK", "BAKKER", "VISSER", "SMIT", "MEIJER", "DE BOER", "MULDER",
    "DE GROOT", "BOS", "VOS", "PETERS", "HENDRIKS", "VAN LEEUWEN", "DEKKER", "BROUWER", "DE WIT",
    "PIAF", "AZNAVOUR", "BREL", "HALLYDAY", "MÜLLER", "SCHÖN", "LÓPEZ", "NÚÑEZ", "GARCÍA",
    "STRÖM", "ÅKESSON", "ÇELIK", "DVOŘÁK", "NØRGAARD", "FÉRAT", "BÉART", "LEFÈVRE", "CASH",
    "PRESLEY", "FRANKLIN", "SIMONE", "DYLAN", "BAEZ", "COHEN", "HOUSTON", "ROSS", "WONDER",
    "HAZES", "WESTER", "KRAMER", "VERMEULEN", "CLAES", "MAES", "WOUTERS", "GOOSSENS", "PEETERS",
    "DE SMET", "O'BRIEN", "O'CONNOR", "D'ARCY", "MCCARTNEY", "JAGGER", "SPRINGSTEEN", "ZAPPA",
};
const char* const kBandWords[] = {
    "STONES", "BEATS", "ROVERS", "KINGS", "QUEENS", "WAVES", "LIGHTS", "DREAMERS", "RIDERS",
    "ANGELS", "ECHOES", "TIGERS", "SAINTS", "STRANGERS", "BROTHERS", "SISTERS", "SHADOWS",
    "CATS", "DOLPHINS", "ROCKETS", "MONKEYS", "PIRATES", "ZWERVERS", "KAPITEINS", "GOUDVISSEN",
    "GARÇONS", "FRÈRES", "MÄDCHEN", "ÉTOILES", "SEÑORES",
};
const char* const kBandAdjectives[] = {
    "ROLLING", "SILVER", "GOLDEN", "BLUE", "RED", "WILD", "LITTLE", "BIG", "LONELY", "ELECTRIC",
    "FLYING", "MIDNIGHT", "CRAZY", "VELVET", "ROYAL", "JONGE", "OUDE", "VROLIJKE", "BELLES", "PETITS",
};
const char* const kDigitStarts[] = {"2", "3", "4", "5", "7", "10", "12", "21", "49", "99", "101", "1000"};
// Names starting with an apostrophe, as Dutch and Flemish names do ("'t", "'s").
const char* const kApostropheStarts[] = {"'T", "'S", "'K", "'N"};

const char* const kTitleWords[] = {
    "LOVE", "HEART", "NIGHT", "DAY", "DREAM", "RAIN", "SUMMER", "WINTER", "DANCE", "TONIGHT",
    "FOREVER", "BABY", "GIRL", "BOY", "MOON", "SUN", "STAR", "FIRE", "WATER", "ROAD", "HOME",
    "CITY", "TIME", "WORLD", "BLUE", "GOLD", "WILD", "SWEET", "LONELY", "CRAZY", "HAPPY",
    "LIEFDE", "HART", "NACHT", "DROOM", "REGEN", "ZOMER", "DANSEN", "ALTIJD", "MEISJE", "JONGEN",
    "MAAN", "ZON", "STER", "VUUR", "WEG", "THUIS", "STAD", "TIJD", "WERELD", "ZOET", "ALLEEN",
    "AMOUR", "COEUR", "NUIT", "RÊVE", "ÉTÉ", "CHANSON", "TOUJOURS", "CHÉRIE", "LUMIÈRE",
    "ÇA", "DÉJÀ", "VOILÀ", "NIÑA", "CORAZÓN", "MÄDCHEN", "GRÜSSE", "SCHÖN", "FÜR", "DICH",
    "DON'T", "CAN'T", "L'AMOUR", "C'EST", "'K", "'T", "M'N", "Z'N", "ROCK'N'ROLL", "O'CLOCK",
    "MY", "YOUR", "THE", "OF", "IN", "ON", "AND", "WITH", "MIJN", "JOUW", "VAN", "EN", "DE",
    "LA", "LE", "MON", "TON", "ET", "SUR", "DIE", "DER", "UND", "EL", "MI", "TU",
    "ONE", "TWO", "99", "1999", "24", "7", "NUMBER", "MISTER", "MRS.", "DR.", "ST.", "OH!",
};

// Takes the table length from the array type, so entries can be added or removed without keeping a
// count alongside; the index comes from rnd.below(N).
template <std::size_t N>
QString pick(Random& rnd, const char* const (&list)[N]) {
  return QString::fromUtf8(list[rnd.below(static_cast<int>(N))]);
}

QString personName(Random& rnd) { return pick(rnd, kFirstNames) + ' ' + pick(rnd, kLastNames); }

QString bandName(Random& rnd) {
  // rnd.below(3) chooses the style: 0 gives for instance THE WILD TIGERS, 1 gives DE ROVERS, and
  // anything else gives VELVET SAINTS.
  switch (rnd.below(3)) {
    case 0: return QStringLiteral("THE ") + pick(rnd, kBandAdjectives) + ' ' + pick(rnd, kBandWords);
    case 1: return QStringLiteral("DE ") + pick(rnd, kBandWords);
    default: return pick(rnd, kBandAdjectives) + ' ' + pick(rnd, kBandWords);
  }
}

QString candidate(Random& rnd) {
  // A single unit draw u chooses the kind. Below 0.78 gives a person, below 0.90 a band, below
  // 0.95 a digit start such as 12 TIGERS, and below 0.98 an apostrophe start such as 'T LITTLE
  // KINGS; anything else gives a numbered person.
  const double u = rnd.unit();
  if (u < 0.78) return personName(rnd);
  if (u < 0.90) return bandName(rnd);
  if (u < 0.95) return pick(rnd, kDigitStarts) + ' ' + pick(rnd, kBandWords);
  if (u < 0.98) return pick(rnd, kApostropheStarts) + ' ' + pick(rnd, kBandAdjectives) + ' ' + pick(rnd, kBandWords);
  // A performer with a number behind the name, as "ÉDITH PIAF 2" stands for a second line-up.
  return personName(rnd) + ' ' + QString::number(rnd.between(2, 9));
}

}  // namespace

QStringList performerPool(int count, std::uint64_t seed) {
  Random rnd(seed ^ 0x5045524655524DULL);
  QStringList out;
  QSet<QString> seen;
  // The famous pair first, so that every data set holds it.
  for (const QString& fixed : {QStringLiteral("ÉDITH PIAF"), QStringLiteral("'T KLEINE GEWELD"),
                               QStringLiteral("10 CC")}) {
    // With count 2 only ÉDITH PIAF and 'T KLEINE GEWELD go in; with count 0 none do.
    if (out.size() >= count) break;
    out << fixed;
    // seen holds case-folded forms, so a later candidate that differs only in case counts as a
    // duplicate.
    seen.insert(casefold::fold(fixed));
  }
  int attempts = 0;
  while (out.size() < count) {
    QString name = candidate(rnd);
    // The name pieces give a few thousand combinations; past that, numbered
    // variants keep the pool growing.
    if (++attempts > count * 20) name += ' ' + QString::number(out.size());
    // A rejected duplicate still counts as an attempt, so the bound is reached even when most
    // candidates repeat.
    if (seen.contains(casefold::fold(name))) continue;
    seen.insert(casefold::fold(name));
    out << name;
  }
  // How popular a performer is depends on its place in the pool: shuffle, so
  // the fixed names above are not always the most played.
  for (int i = static_cast<int>(out.size()) - 1; i > 0; --i) out.swapItemsAt(i, rnd.below(i + 1));
  return out;
}

QString randomTitle(Random& rnd) {
  // Multiplying two unit draws leans toward small values. With draws 0.9 and 0.5, 0.45 × 4 is 1.8,
  // truncated to 1, which gives two words.
  const int words = 1 + static_cast<int>(rnd.unit() * rnd.unit() * 4);
  QStringList parts;
  // Each word is drawn on its own, so a title can repeat a word, as in LOVE LOVE.
  for (int i = 0; i < words; ++i) parts << pick(rnd, kTitleWords);
  return parts.join(' ');
}

QString randomComposer(Random& rnd) {
  const QString first = pick(rnd, kFirstNames), last = pick(rnd, kLastNames);
  // Keeps the first letter of each part and lowers the rest: ÉDITH and PIAF become Édith Piaf, and
  // DE VRIES becomes De vries.
  return first.left(1) + first.mid(1).toLower() + ' ' + last.left(1) + last.mid(1).toLower();
}

QStringList languages() {
  return {"Nederlands", "Engels", "Frans", "Duits", "Italiaans", "Spaans", "Instrumentaal", "Vlaams"};
}

QStringList tempos() { return {"Traag", "Medium", "Snel", "Zeer snel"}; }

QStringList genres() {
  return {"Pop", "Rock", "Schlager", "Dance", "Jazz", "Klassiek", "Country", "Chanson",
          "Soul", "Levenslied", "Blues", "Reggae", "Latin", "Disco", "Oldies", "Kleinkunst"};
}

QStringList voices() { return {"Man", "Vrouw", "Duet", "Koor", "Groep"}; }

const QVector<FadeType>& fadeTypes() {
  // Built once on the first call and returned by reference, so all callers share one vector.
  static const QVector<FadeType> f = {
      {"Normaal", 3000, 0}, {"Kort", 1000, 0}, {"Lang", 6000, -1}, {"Hard", 0, 0}, {"Logaritmisch", 4000, -1}};
  return f;
}

}  // namespace benchgen
