// CaseName.h: gtest names for the rows of a case table, made from each row's `name`.
#pragma once

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace twtest {

// Letters and digits as they are and '_' for anything else: gtest takes nothing else in a name.
inline std::string caseName(std::string_view name) {
    std::string id;
    for (const char c : name)
        id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return id;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows that have a `name`.
struct CaseNamer {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return caseName(info.param.name);
    }
};

// gtest prints such a row by its name (declare `using twtest::PrintTo;` in the rows' namespace), so
// the test names ctest lists read well and stay the same from build to build.
template <class Row>
requires requires(const Row& row) {
    std::string_view(row.name);
}
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

} // namespace twtest
