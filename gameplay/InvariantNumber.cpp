/*
 * Turns stored text into float, double or int32 values without consulting a locale. For real
 * numbers, ScanReal checks the grammar and builds a cleaned copy of the text with its sign and
 * decimal order; ParseReal then lets std::from_chars do the rounding and uses the order to settle
 * a range failure. Integers take a separate path that gathers digits in 64 bits against a limit.
 * Malformed text yields nullopt, whereas a real number out of range still yields a value.
 */
#include "gameplay/InvariantNumber.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace Tessarin {

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Far beyond any exponent that still matters, small enough that the sums below cannot overflow.
constexpr int64_t kExponentCap = 1'000'000'000;

// A real number's text that follows the rules, ready for std::from_chars.
struct RealText {
    bool negative = false;
    // Stays true until a mantissa digit other than 0 is seen; the exponent has no say, so "0e5" is
    // zero.
    bool zero = true;
    // Digits, point and exponent, without the sign and the commas.
    std::string plain;
    // The value is below 10^order and at least 10^(order - 1): tells an overflow from an underflow.
    int64_t order = 0;
};

std::optional<RealText> ScanReal(std::string_view text) {
    text = TrimSpace(text);
    RealText real;
    real.plain.reserve(text.size());
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        real.negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    int64_t significantIntegral = 0;
    int64_t leadingFractionZeros = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
            // The flag is cleared before the counts below, so the first nonzero digit is itself
            // counted: "0012" has two significant integral digits, while "0.05" has one leading
            // fraction zero.
            if (c != '0')
                real.zero = false;
            if (!seenPoint && !real.zero)
                ++significantIntegral;
            else if (seenPoint && real.zero)
                ++leadingFractionZeros;
            real.plain += c;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            real.plain += c;
        } else if (c != ',' || !anyDigit || seenPoint) {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        // An exponent mark needs a digit after it, so "1e" and "1e+" fail as a whole instead of
        // being read as 1.
        if (j == text.size() || !IsDigit(text[j]))
            return std::nullopt;
        for (; j < text.size() && IsDigit(text[j]); ++j)
            exponent = std::min(exponent * 10 + (text[j] - '0'), kExponentCap);
        if (negativeExponent)
            exponent = -exponent;
        real.plain.append(text.substr(i, j - i));
        i = j;
    }
    if (i != text.size())
        return std::nullopt;

    int64_t integralOrder = std::min(significantIntegral, kExponentCap);
    int64_t fractionOrder = std::min(leadingFractionZeros, kExponentCap);
    // For "123e400" the order is 3 + 400 = 403; for "0.001e-400" it is -2 - 400 = -402.
    real.order = (integralOrder > 0 ? integralOrder : -fractionOrder) + exponent;
    return real;
}

template <typename T> std::optional<T> ParseReal(std::string_view text) {
    std::optional<RealText> real = ScanReal(text);
    if (!real)
        return std::nullopt;
    T value = 0;
    if (!real->zero) {
        // The scanned text is a strict subset of from_chars' general format, so only the range can fail.
        const char* first = real->plain.data();
        std::from_chars_result result =
            std::from_chars(first, first + real->plain.size(), value, std::chars_format::general);
        // from_chars leaves the value untouched on a range error, so the order picks the result:
        // 403 gives infinity, -402 gives zero.
        if (result.ec == std::errc::result_out_of_range)
            value = real->order > 0 ? std::numeric_limits<T>::infinity() : T(0);
    }
    // The sign goes on last because from_chars did not see it: "-0" gives negative zero, and a
    // negative overflow gives negative infinity.
    return real->negative ? -value : value;
}

} // namespace

std::optional<float> ParseInvariantFloat(std::string_view text) {
    return ParseReal<float>(text);
}

std::optional<double> ParseInvariantDouble(std::string_view text) {
    return ParseReal<double>(text);
}

std::optional<int32_t> ParseInvariantInt32(std::string_view text) {
    text = TrimSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // The negative side reaches one further: 2147483648 is accepted after a minus sign and refused
    // without one.
    const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                   : int64_t{std::numeric_limits<int32_t>::max()};
    int64_t magnitude = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Testing after each digit keeps the magnitude within ten times the limit plus nine, which
        // fits 64 bits however long the text is.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

} // namespace Tessarin
