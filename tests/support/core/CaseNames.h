#pragma once
// Readable names for parameterised cases. A case type gets a PrintTo that
// describes it ("performer \"édith\""); ReadableName turns that description
// into the test's name (letters and digits, accents dropped, the rest "_"),
// so that gtest and ctest list "performer_edith", not raw bytes.
#include <QString>
#include <gtest/gtest.h>
#include <string>

inline std::string caseName(const std::string& description) {
  const QString plain = QString::fromStdString(description).normalized(QString::NormalizationForm_D);
  std::string out;
  for (const QChar c : plain) {
    const char16_t u = c.unicode();
    const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    if (alnum) out += static_cast<char>(u);
    else if (u < 0x80 && !out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? std::string("empty") : out;
}

struct ReadableName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return caseName(::testing::PrintToString(info.param));
  }
};
