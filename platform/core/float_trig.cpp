// The float trigonometric functions of the C library, defined here so that every build of the
// game (the desktop's glibc, the web's musl) uses the same ones: the two libraries' sinf and
// cosf differ by one ulp on about one input in eighty, and Bullet calls them every step, so the
// same seed played a different game. They work in double precision with plain IEEE arithmetic
// (no fused multiply-add, no library call but the exactly rounded sqrt and fmod), which gives
// the same bits on every target and a result that is almost always the correctly rounded one.
//
// The link makes these the ones used: CMake names them undefined up front, so this object is
// taken before the C library's, and exports them from the executable, so the shared Bullet
// libraries of the desktop resolve to them too.
//
// No <cmath> here: its declarations carry exception specifications these definitions must not
// have to match on every library.

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 as a 33-bit head and the rest, so n * head is exact for the n reached below.
constexpr double kHalfPiHead = 1.57079632673412561417e+00;
constexpr double kHalfPiTail = 6.07710050650619224932e-11;
constexpr double kTwoPi = 6.28318530717958623200e+00;

bool isNan(double x) { return x != x; }

// Taylor coefficients 1/n!, folded by the compiler with IEEE division.
constexpr double inverseFactorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return 1 / f;
}

// sin and cos of r with |r| <= pi/4: the series to r^15 and r^16 err by under 1e-16.
double sinSeries(double r) {
  const double r2 = r * r;
  double p = -inverseFactorial(15);
  p = p * r2 + inverseFactorial(13);
  p = p * r2 - inverseFactorial(11);
  p = p * r2 + inverseFactorial(9);
  p = p * r2 - inverseFactorial(7);
  p = p * r2 + inverseFactorial(5);
  p = p * r2 - inverseFactorial(3);
  return r + r * r2 * p;
}

double cosSeries(double r) {
  const double r2 = r * r;
  double p = inverseFactorial(16);
  p = p * r2 - inverseFactorial(14);
  p = p * r2 + inverseFactorial(12);
  p = p * r2 - inverseFactorial(10);
  p = p * r2 + inverseFactorial(8);
  p = p * r2 - inverseFactorial(6);
  p = p * r2 + inverseFactorial(4);
  p = p * r2 - 0.5;
  return 1 + r2 * p;
}

// x = n * pi/2 + r with |r| <= pi/4 (about); returns n mod 4. Beyond 2^19 a float's ulp is
// large enough that its sine means nothing, so those are first brought into [-2pi, 2pi] by
// the exact fmod, which keeps the result the same everywhere.
int reduce(double x, double& r) {
  if (x > 524288.0 || x < -524288.0) x = __builtin_fmod(x, kTwoPi);
  const double q = x * kTwoOverPi;
  const long long n = static_cast<long long>(q < 0 ? q - 0.5 : q + 0.5);
  const double dn = static_cast<double>(n);
  r = (x - dn * kHalfPiHead) - dn * kHalfPiTail;
  return static_cast<int>(n & 3);
}

void sinCos(double x, double& s, double& c) {
  if (isNan(x) || x - x != 0) {  // NaN and the infinities
    s = c = x - x;
    return;
  }
  if (x == 0) {  // keeps the sign of a zero, which the series would lose
    s = x;
    c = 1;
    return;
  }
  double r;
  const int quadrant = reduce(x, r);
  const double sr = sinSeries(r), cr = cosSeries(r);
  switch (quadrant) {
    case 0:
      s = sr;
      c = cr;
      break;
    case 1:
      s = cr;
      c = -sr;
      break;
    case 2:
      s = -sr;
      c = -cr;
      break;
    default:
      s = -cr;
      c = sr;
      break;
  }
}

// atan(x) for x >= 0: 1/x above 1, then two half-angle steps bring x under tan(pi/16), where
// eleven terms of the series err by under 1e-17.
double atanNonNegative(double x) {
  const bool inverted = x > 1;
  if (inverted) x = 1 / x;
  x = x / (1 + __builtin_sqrt(1 + x * x));
  x = x / (1 + __builtin_sqrt(1 + x * x));
  const double x2 = x * x;
  double p = 0;
  for (int k = 21; k >= 3; k -= 2) p = (k % 4 == 1 ? 1.0 : -1.0) / k + p * x2;
  const double a = 4 * (x + x * x2 * p);
  return inverted ? kHalfPi - a : a;
}

double atan2Double(double y, double x) {
  if (isNan(x) || isNan(y)) return x + y;
  const bool yNegative = __builtin_signbit(y);
  const bool xNegative = __builtin_signbit(x);
  const double ay = yNegative ? -y : y, ax = xNegative ? -x : x;
  double a;
  if (ay == 0) {
    a = xNegative ? kPi : 0;
  } else if (ax == 0 || (ay - ay != 0 && ax - ax == 0)) {  // x zero, or only y infinite
    a = kHalfPi;
  } else if (ax - ax != 0) {  // x infinite
    a = ay - ay != 0 ? (xNegative ? 3 * kPi / 4 : kPi / 4) : (xNegative ? kPi : 0);
  } else {
    a = atanNonNegative(ay / ax);
    if (xNegative) a = kPi - a;
  }
  return yNegative ? -a : a;
}

}  // namespace

extern "C" {

float sinf(float x) {
  double s, c;
  sinCos(x, s, c);
  return static_cast<float>(s);
}

float cosf(float x) {
  double s, c;
  sinCos(x, s, c);
  return static_cast<float>(c);
}

void sincosf(float x, float* sinOut, float* cosOut) {
  double s, c;
  sinCos(x, s, c);
  *sinOut = static_cast<float>(s);
  *cosOut = static_cast<float>(c);
}

float tanf(float x) {
  double s, c;
  sinCos(x, s, c);
  return static_cast<float>(s / c);
}

float atanf(float x) {
  if (isNan(x) || x == 0) return x;
  const double a = atanNonNegative(x < 0 ? -static_cast<double>(x) : x);
  return static_cast<float>(x < 0 ? -a : a);
}

float atan2f(float y, float x) { return static_cast<float>(atan2Double(y, x)); }

// (1 - x)(1 + x) is exact in double for a float x, so the edges near +-1 keep their accuracy.
float asinf(float x) {
  const double d = x;
  if (!(d >= -1 && d <= 1)) return static_cast<float>((d - d) / (d - d));  // NaN, raising invalid
  return static_cast<float>(atan2Double(d, __builtin_sqrt((1 - d) * (1 + d))));
}

float acosf(float x) {
  const double d = x;
  if (!(d >= -1 && d <= 1)) return static_cast<float>((d - d) / (d - d));
  return static_cast<float>(atan2Double(__builtin_sqrt((1 - d) * (1 + d)), d));
}

}  // extern "C"
