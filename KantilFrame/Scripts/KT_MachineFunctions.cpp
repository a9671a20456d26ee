// The built-in functions of scripts. They work in place: the arguments stand in float registers
// A, A+1, ... and int registers B, B+1, ...; the result replaces float register A.
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Scripts/KT_MachineOps.h"
#include "KantilFrame/Scripts/KT_PScript.h"

#include <cmath>

namespace {

using KT_MachineOps::current;
using KT_MachineOps::next;

float& arg(KT_PScript& c, int32_t k)
{
    return c.mFloatRegisterFile[current(c).mRegisterA + k];
}
int32_t intArg(KT_PScript& c, int32_t k)
{
    return c.mIntRegisterFile[current(c).mRegisterB + k];
}

template <float (*F)(float)> bool unary(KT_PScript& c)
{
    arg(c, 0) = F(arg(c, 0));
    return next(c);
}

template <float (*F)(float, float)> bool binary(KT_PScript& c)
{
    arg(c, 0) = F(arg(c, 0), arg(c, 1));
    return next(c);
}

float absOf(float x)
{
    return std::fabs(x);
}
float atanOf(float x)
{
    return std::atan(x);
}
float cosOf(float x)
{
    return std::cos(x);
}
float sinOf(float x)
{
    return std::sin(x);
}
float tanOf(float x)
{
    return std::tan(x);
}
float tanhOf(float x)
{
    return std::tanh(x);
}
float lnOf(float x)
{
    return std::log(x);
}

const float kInverseLn2 = 1.0f / std::log(2.0f);
const float kInverseLn10 = 1.0f / std::log(10.0f);
float log2Of(float x)
{
    return std::log(x) * kInverseLn2;
}
float log10Of(float x)
{
    return std::log(x) * kInverseLn10;
}

float pow2Of(float x)
{
    return std::pow(2.0f, x);
}
float sqrtOf(float x)
{
    return std::sqrt(x > 0.f ? x : 0.f);
}
float powOf(float x, float y)
{
    return std::pow(x, y);
}
float maxOf(float a, float b)
{
    return a > b ? a : b;
}
float minOf(float a, float b)
{
    return a < b ? a : b;
}

/** max(-limit, min(limit, x)): a negative limit gives -limit for every x. */
float clampOf(float x, float limit)
{
    const float upper = limit < x ? limit : x;
    return -limit > upper ? -limit : upper;
}

/** low + r * (high - low) with r in [0, 1) from the process-wide sequence. */
float randOf(float low, float high)
{
    return low + KT_RandomSequence::drawSharedUnit() * (high - low);
}

bool paramTest(KT_PScript& c)
{
    KT_STD::debugPrint("paramTest( %.2f, %d, %.2f, %d, %d, %.2f )\n", double(arg(c, 0)),
        intArg(c, 0), double(arg(c, 1)), intArg(c, 1), intArg(c, 2), double(arg(c, 2)));
    return next(c);
}

constexpr KT_MachineFunction row(const char* name, const char* signature, KT_MachineHandler handler)
{
    KT_MachineFunction r {};
    int64_t n = 0;
    for (int i = 0; name[i] && i < KT_ScriptLimits::kSymbolNameSize - 1; ++i)
        r.name[i] = name[i];
    for (; signature[n] && n < KT_ScriptLimits::kSignatureSize - 1; ++n)
        r.signature[n] = signature[n];
    r.signatureLength = n;
    r.handler = handler;
    r.symbol = nullptr;
    return r;
}

} // namespace

constinit const KT_MachineFunction kMachineFunctionTable[kNumMachineFunctions + 1] = {
    row("abs", "FF", unary<absOf>),
    row("atan", "FF", unary<atanOf>),
    row("cos", "FF", unary<cosOf>),
    row("clamp", "FFF", binary<clampOf>),
    row("ln", "FF", unary<lnOf>),
    row("log2", "FF", unary<log2Of>),
    row("log10", "FF", unary<log10Of>),
    row("max", "FFF", binary<maxOf>),
    row("min", "FFF", binary<minOf>),
    row("pow", "FFF", binary<powOf>),
    row("pow2", "FF", unary<pow2Of>),
    row("rand", "FFF", binary<randOf>),
    row("sin", "FF", unary<sinOf>),
    row("sqrt", "FF", unary<sqrtOf>),
    row("tan", "FF", unary<tanOf>),
    row("tanh", "FF", unary<tanhOf>),
    row("paramTest", "FFIFIIF", paramTest),
    row("!", "", nullptr),
};
