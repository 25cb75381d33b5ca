// The composite formatter against a table of formats and values.
#include "foundation/util/CompositeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>

#include "foundation/util/QString.h"
#include "foundation/util/StringUtility.h"

namespace angler {
namespace {

struct Case {
    const char* format;
    FormatArgs args;
    const char* expected;
};

const DateTime kTime = DateTime{2026, 12, 18, 7, 5, 9, 1234567};  // a Friday
const DateTime kEvening = DateTime{2026, 1, 4, 19, 45, 0, 0};      // a Sunday

class CompositeFormatTable : public ::testing::TestWithParam<Case> {};

TEST_P(CompositeFormatTable, FormatsAsListed) {
    const Case& c = GetParam();
    EXPECT_EQ(CompositeFormat::Format(c.format, c.args), c.expected) << "format: " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Placeholders, CompositeFormatTable,
    ::testing::Values(Case{"plain text", {}, "plain text"}, Case{"{0}", {"a"}, "a"},
                      Case{"{1}-{0}-{1}", {1, "x"}, "x-1-x"}, Case{"{{0}}", {5}, "{0}"},
                      Case{"{{{0}}}", {5}, "{5}"}, Case{"}}{{", {}, "}{"}, Case{"[{0,5}]", {"ab"}, "[   ab]"},
                      Case{"[{0,-5}]", {"ab"}, "[ab   ]"}, Case{"[{0,2}]", {"abcd"}, "[abcd]"},
                      Case{"[{0,4}]", {"中文"}, "[  中文]"}, Case{"[{0 , -6:F1}]", {2.25}, "[2.3   ]"},
                      Case{"{0}", {nullptr}, ""}, Case{"{0}{1}", {true, false}, "TrueFalse"},
                      Case{"{0}", {'x'}, "x"}, Case{"{0}", {std::string("owned")}, "owned"}));

INSTANTIATE_TEST_SUITE_P(
    Integers, CompositeFormatTable,
    ::testing::Values(Case{"{0}", {-42}, "-42"}, Case{"{0}", {uint64_t(18446744073709551615ull)}, "18446744073709551615"},
                      Case{"{0}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
                      Case{"{0:D5}", {42}, "00042"}, Case{"{0:d}", {-7}, "-7"}, Case{"{0:D3}", {-7}, "-007"},
                      Case{"{0:X}", {255}, "FF"}, Case{"{0:x4}", {255}, "00ff"}, Case{"{0:X}", {-1}, "FFFFFFFF"},
                      Case{"{0:X}", {int64_t(-1)}, "FFFFFFFFFFFFFFFF"}, Case{"{0:x2}", {int8_t(-128)}, "80"},
                      Case{"{0:N0}", {1234567}, "1,234,567"}, Case{"{0:N}", {-1234}, "-1,234.00"},
                      Case{"{0:F}", {3}, "3.00"}, Case{"{0:F1}", {3}, "3.0"}, Case{"{0:E2}", {12345}, "1.23E+004"},
                      Case{"{0:P0}", {1}, "100 %"}, Case{"{0:G}", {77}, "77"}, Case{"{0:G2}", {12345}, "1.2E+04"},
                      Case{"{0:000}", {7}, "007"}, Case{"{0:#,##0}", {1234567}, "1,234,567"},
                      Case{"{0:0.00}", {5}, "5.00"}, Case{"{0:#}", {0}, ""}, Case{"{0:#0}", {0}, "0"},
                      Case{"{0:0;(0);zero}", {-5}, "(5)"}, Case{"{0:0;(0);zero}", {0}, "zero"},
                      Case{"{0:'#'0}", {3}, "#3"}, Case{"{0:0%}", {1}, "100%"}));

INSTANTIATE_TEST_SUITE_P(
    Floats, CompositeFormatTable,
    ::testing::Values(Case{"{0}", {1.5}, "1.5"}, Case{"{0}", {0.1}, "0.1"}, Case{"{0}", {-0.0}, "-0"},
                      Case{"{0}", {1e15}, "1E+15"}, Case{"{0}", {123456789012345.0}, "123456789012345"},
                      Case{"{0}", {0.0001}, "0.0001"}, Case{"{0}", {0.00001}, "1E-05"},
                      Case{"{0}", {0.1f}, "0.1"}, Case{"{0}", {1e7f}, "1E+07"}, Case{"{0}", {3.4028235e38f}, "3.4028235E+38"},
                      Case{"{0:F2}", {3.14159}, "3.14"}, Case{"{0:F2}", {0.125}, "0.13"},
                      Case{"{0:F2}", {-0.125}, "-0.13"}, Case{"{0:F0}", {2.5}, "3"}, Case{"{0:F0}", {-0.4}, "0"},
                      Case{"{0:F2}", {2.675}, "2.67"}, Case{"{0:F3}", {1e-10}, "0.000"},
                      Case{"{0:F1}", {9.96}, "10.0"}, Case{"{0:F2}", {1.1f}, "1.10"},
                      Case{"{0:N2}", {1234567.891}, "1,234,567.89"}, Case{"{0:E}", {1234.5678}, "1.234568E+003"},
                      Case{"{0:e1}", {0.00012}, "1.2e-004"}, Case{"{0:G3}", {3.14159}, "3.14"},
                      Case{"{0:G3}", {0.000012345}, "1.23E-05"}, Case{"{0:P1}", {0.1234}, "12.3 %"},
                      Case{"{0:R}", {0.1}, "0.1"}, Case{"{0:0.0#}", {3.14159}, "3.14"}, Case{"{0:0.0#}", {3.0}, "3.0"},
                      Case{"{0:#,##0.00}", {-9876.543}, "-9,876.54"}, Case{"{0:00.0}", {-0.04}, "00.0"},
                      Case{"{0}", {std::nan("")}, "NaN"}, Case{"{0}", {-INFINITY}, "-Infinity"},
                      Case{"{0:F2}", {INFINITY}, "Infinity"}));

INSTANTIATE_TEST_SUITE_P(
    Dates, CompositeFormatTable,
    ::testing::Values(Case{"{0:yyyy_MM_dd}_{1}", {kTime, "game.log"}, "2026_12_18_game.log"},
                      Case{"[{0:yyyy-MM-dd HH:mm:ss.ff}] {1}", {kTime, "x"}, "[2026-12-18 07:05:09.12] x"},
                      Case{"{0:yy/M/d H:m:s}", {kTime}, "26/12/18 7:5:9"},
                      Case{"{0:fff fffffff FFF}", {kTime}, "123 1234567 123"},
                      Case{"{0:ss.FFF}", {kEvening}, "00"}, Case{"{0:hh:mm tt}", {kEvening}, "07:45 PM"},
                      Case{"{0:h t}", {kTime}, "7 A"}, Case{"{0:ddd dddd MMM MMMM}", {kTime}, "Fri Friday Dec December"},
                      Case{"{0:dddd}", {kEvening}, "Sunday"}, Case{"{0:'y'yyyy \\M}", {kTime}, "y2026 M"},
                      Case{"{0:s}", {kTime}, "2026-12-18T07:05:09"}, Case{"{0:d}", {kTime}, "12/18/2026"},
                      Case{"{0:T}", {kTime}, "07:05:09"}, Case{"{0:u}", {kTime}, "2026-12-18 07:05:09Z"},
                      Case{"{0:o}", {kTime}, "2026-12-18T07:05:09.1234567"}, Case{"{0}", {kTime}, "12/18/2026 07:05:09"},
                      Case{"{0:%d}", {kTime}, "18"}, Case{"{0:yyyyy}", {kTime}, "02026"}));

struct BadCase {
    const char* format;
    FormatArgs args;
    const char* message;
};

class CompositeFormatFaults : public ::testing::TestWithParam<BadCase> {};

TEST_P(CompositeFormatFaults, Throws) {
    const BadCase& c = GetParam();
    try {
        CompositeFormat::Format(c.format, c.args);
        FAIL() << "no exception for " << c.format;
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), c.message) << c.format;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, CompositeFormatFaults,
    ::testing::Values(BadCase{"{1}", {"only one"}, CompositeFormat::kBadIndex},
                      BadCase{"{0}", {}, CompositeFormat::kBadIndex},
                      BadCase{"{0", {1}, CompositeFormat::kBadFormat}, BadCase{"x}", {1}, CompositeFormat::kBadFormat},
                      BadCase{"{}", {1}, CompositeFormat::kBadFormat}, BadCase{"{a}", {1}, CompositeFormat::kBadFormat},
                      BadCase{"{ 0}", {1}, CompositeFormat::kBadFormat}, BadCase{"{0,}", {1}, CompositeFormat::kBadFormat},
                      BadCase{"{0:F2", {1}, CompositeFormat::kBadFormat},
                      BadCase{"{0:D}", {1.5}, CompositeFormat::kBadFormat},
                      BadCase{"{0:X}", {1.5}, CompositeFormat::kBadFormat},
                      BadCase{"{0:Q}", {1}, CompositeFormat::kBadFormat},
                      BadCase{"{0:Q}", {kTime}, CompositeFormat::kBadFormat}));

TEST(CompositeFormat, BracesInsideTheFormatPartAreEscapedByDoubling) {
    const FormatArg args[] = {FormatArg(5)};
    EXPECT_EQ(CompositeFormat::Format("{0:'{{'0'}}'}", args), "{5}");
}

TEST(CompositeFormat, ExceptionArgumentsCarryTypeAndMessage) {
    const FormatArg args[] = {FormatArg(std::runtime_error("boom"))};
    EXPECT_EQ(CompositeFormat::Format("{0}", args), "std::runtime_error: boom");
}

TEST(CompositeFormat, UserTypesWithToStringAreCapturedAsText) {
    struct Point {
        int x, y;
        std::string ToString() const { return std::to_string(x) + "," + std::to_string(y); }
    };
    EXPECT_EQ(StringUtility::Format("({0})", Point{1, 2}), "(1,2)");
}

TEST(CompositeFormat, PathsAreText) {
    EXPECT_EQ(StringUtility::Format("[{0}]", std::filesystem::path("/a/b.txt")), "[/a/b.txt]");
}

TEST(CompositeFormat, ArgumentsOutliveTheirSources) {
    FormatArgs args;
    {
        std::string temp = "temporary";
        args.emplace_back(temp);
        args.emplace_back(std::string_view(temp));
    }
    EXPECT_EQ(CompositeFormat::Format("{0}/{1}", args), "temporary/temporary");
}

TEST(CompositeFormat, RandomFormatsEitherFormatOrThrowFormatException) {
    // Hostile format texts (scripts and data can carry them): never anything but a result or a
    // FormatException, and no memory fault under the sanitizers.
    const std::string alphabet = "{}{}0123,:-+ FfXxDdEeGgNnPpRrCc0#.%;'\\\"yMdHhmsftT/_";
    const FormatArgs args = {1.5, -7, "text", kTime, true, uint64_t(42), 0.125f, nullptr};
    std::mt19937 rng(12345);
    int formatted = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string f;
        const int len = static_cast<int>(rng() % 16);
        for (int i = 0; i < len; ++i) f.push_back(alphabet[rng() % alphabet.size()]);
        if (rng() % 2) f = "{" + std::to_string(rng() % 9) + (rng() % 2 ? ":" : ",") + f + "}";
        try {
            CompositeFormat::Format(f, args);
            ++formatted;
        } catch (const FormatException&) {
        }
    }
    EXPECT_GT(formatted, 0);
}

TEST(StringUtility, FormatRejectsAnEmptyFormat) {
    EXPECT_THROW(StringUtility::Format("", FormatArgs{1}), std::invalid_argument);
    EXPECT_EQ(StringUtility::Format("{0}+{1}", 1, 2), "1+2");
}

TEST(StringUtility, FormatWorksOnAnyThread) {
    std::string fromThread;
    std::thread t([&] { fromThread = StringUtility::Format("{0:D3}", 7); });
    t.join();
    EXPECT_EQ(fromThread, "007");
    EXPECT_EQ(StringUtility::Format("{0}", "main"), "main");
}

TEST(QString, EmptyFormatGivesEmptyText) {
    EXPECT_EQ(QString::Format("", FormatArgs{}), "");
    EXPECT_EQ(QString::Format("{0}-{1}", "a", 2), "a-2");
    EXPECT_EQ(QString::Concat("a", "b"), "ab");
    EXPECT_EQ(QString::Concat("a", "b", "c"), "abc");
}

TEST(QString, ShareBuilderIsTheSameEmptiedObject) {
    std::string& first = QString::GetShareStringBuilder();
    first += "filled";
    std::string& second = QString::GetShareStringBuilder();
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(second.empty());
}

}  // namespace
}  // namespace angler
