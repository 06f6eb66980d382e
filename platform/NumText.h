#pragma once
// Numbers are held as text throughout the program and converted only to be
// computed with. Every conversion between text and number goes through here,
// so that all parts read and write numbers alike, whatever the locale.
#include <QString>

#include <bit>
#include <cmath>
#include <cstdint>

namespace NumText {

// The number a text begins with: leading blanks and blanks between digits
// are skipped (space, tab, CR, LF), an optional sign, digits with at most one
// ".", an optional exponent ("E" or "D", optional sign, digits); "&H" and
// "&O" prefixes read hexadecimal and octal, as a 16-bit pattern when the
// value fits 16 bits ("&HFFFF" reads -1), else as a 32-bit one. Anything
// else ends the number. No number reads 0, and so does a number too large
// for a double (or, after "&H" or "&O", for 32 bits).
double Val(const QString& text);

// Val of a text of ASCII characters given as its bytes.
double ValAscii(const char* data, qsizetype size);

// A computed number as text: at most 15 significant digits, the shortest
// form, "." as the decimal separator, never "-0". Numbers from 1E-4 up to
// below 1E15 are written plainly, others with an exponent ("1E+15", "2.5E-05").
QString Str(double value);

// The number Val reads back from Str(value): value cut to 15 significant
// digits, without making the text (0 for what Str writes as "0").
inline double StrValue(double value);
// StrValue of the values its short way below does not take.
double StrValueOtherwise(double value);

// The powers of ten that doubles hold exactly, 10^0 to 10^22.
inline constexpr double ExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The rounding error of the product `product` of x and y: x times y is
// exactly product + ProductError(x, y, product), for products far from
// overflow and underflow.
inline double ProductError(double x, double y, double product)
{
#if defined(__FMA__)
    return std::fma(x, y, -product);
#else
    // Each factor split into two halves of 26 bits (Veltkamp), whose
    // products are exact (Dekker). Without fused multiply-add instructions
    // the compiler cannot fuse these steps, which would spoil them.
    const auto split = [](double v, double& hi, double& lo) {
        const double c = 134217729.0 * v; // 2^27 + 1
        hi = c - (c - v);
        lo = v - hi;
    };
    double xh, xl, yh, yl;
    split(x, xh, xl);
    split(y, yh, yl);
    return ((xh * yh - product) + xh * yl + xl * yh) + xl * yl;
#endif
}

inline double StrValue(double value)
{
    // The common magnitudes first, straight and inline: the totals and
    // corrections take a hundred thousand values through here at every
    // step. The product with an exact power of ten, of 15 digits before
    // the point, rounded to the whole number m, then m divided by that
    // power, one rounding as the reader makes. The product is below 2^50,
    // so its own rounding error is at most 1/16: where it lies further than
    // that from a half, its nearest whole number is the exact product's;
    // nearer, the product's error decides. Halves and other magnitudes go
    // the long way.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = int((bits >> 52) & 0x7ff);
    const double a = std::bit_cast<double>(bits & 0x7fffffffffffffffull);
    const int k = 14 - (((biased - 1023) * 78913) >> 18);
    if (biased != 0x7ff && a != 0.0 && k >= 1 && k <= 22) {
        const double up = a * ExactPow10[k];
        const double down = a * ExactPow10[k - 1];
        const bool over = up >= 1e15;
        const double scaled = over ? down : up;
        const double scale = over ? ExactPow10[k - 1] : ExactPow10[k];
        // Rounded to a whole number by the addition (scaled < 2^52).
        double m = (scaled + 0x1p52) - 0x1p52;
        if (std::fabs(scaled - m) >= 0.4375) {
            // Near a half (one value in eight): the product's own rounding
            // error, worked out exactly, says on which side of the half the
            // exact product lies. scaled - m is exact (both are whole 8ths
            // or finer, and close), and a sum that reads below, or above,
            // the half is so exactly; one that reads the half is left to
            // the long way.
            const double off = (scaled - m) + ProductError(a, scale, scaled);
            if (off > 0.5)
                m += 1;
            else if (off < -0.5)
                m -= 1;
            else if (!(off < 0.5 && off > -0.5))
                return StrValueOtherwise(value);
        }
        const double v = m / scale;
        return value < 0 ? -v : v;
    }
    return StrValueOtherwise(value);
}

// A number in a fixed pattern: "0", "00", "0000", "0.0", "0.00", "0.000",
// ... (a run of zeros, optionally "." and a run of zeros). The value is first
// cut to 15 significant digits, then rounded half away from zero: 2.675 with
// "0.00" gives "2.68", 250.5 with "0" gives "251". A result that would read
// "-0.00" is written without the sign.
QString Format(double value, const QString& pattern);

// The value of a text, formatted: Format(Val(text), pattern).
QString FormatText(const QString& text, const QString& pattern);

// Conversion to a whole number: halves to the even neighbour (2.5 gives 2,
// 3.5 gives 4). Out of range throws AppError 6 (Overflow).
std::int32_t CLng(double value);
std::int16_t CInt(double value);
std::uint8_t CByte(double value);

// True when `text` is a number as a whole (blanks around it allowed), the
// way a typed field is judged numeric.
bool IsNumeric(const QString& text);
// IsNumeric of a text of ASCII characters given as its bytes.
bool IsNumericAscii(const char* data, qsizetype size);

} // namespace NumText
