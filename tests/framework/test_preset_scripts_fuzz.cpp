// Random and mutated script blocks read through the real preset reader. Whatever a block holds,
// the read ends (the per-read step budget bounds the work), the manager is left consistent,
// every parameter stays finite and in its range, the script context and everything the keyword
// table made for it are gone, and the lines around the block still load. The generator is
// seeded, so every run reads the same texts.
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Parameters/KT_ParamKeyWords.h"
#include "tests/framework/ScriptRig.h"
#include "tests/support/SanitizedBuild.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

using ZarnTest::ScriptRig;

namespace {

#if ZARN_SANITIZED_BUILD
constexpr int kTexts = 1000;
#else
constexpr int kTexts = 3000;
#endif

/** Instructions one read may execute here: enough for every seed, small for endless loops. */
constexpr int64_t kBudget = 50000;

/** Valid scripts touching every part of the language, the machine and the paths. */
const char* const kSeeds[] = {
    "float x = 2.5; int n = 3; x = x * n + 1; n = n / 2 - 7 * (n + 1);",
    "int i; float s = 0; for (i = 0; i < 10; i++) { s = s + i; if (s > 20) break; }",
    "float a[4] = {1, 2, 3}; a[1] = a[0] + a[2]; int b[2]; b[1] = 7; b[5] = a[-1];",
    "float f(float v) { return v * 2; } float x = f(3); x = f(f(x));",
    "int fact(int k) { if (k < 2) return 1; return k * fact(k - 1); } int n = fact(5);",
    "VCF1.Cutoff = 100; VCF[2].Cutoff = VCF[1].Cutoff - 10; VCF[7].Resonance = 3;",
    "OSC.Tune[2] = -3; ENV.Stage[2].Rate[1] = 0.5; OSC.Attack.Time = OSC.Level.max / 20;",
    "int m = Global.numModules; int p = Global.numParameters; float q = Global.Parameter[3];",
    "Module[2].Parameter[1] = 4; float x = OSC.Parameter[2].max; int t = OSC.Wave.type;",
    "float x = sin(1) + cos(2) + clamp(5, 2) + sqrt(-4) + pow2(3) + rand(2, 4) + abs(-1);",
    "float x = ln(0) + log2(-1) + log10(1000) + pow(-2, 0.5) + tan(1.5707) + tanh(50) + atan(1);",
    "float x = 1; if (x > 1) x = 1; else x = 0; if (!x) { x = -x; } else { x++; }",
    "float r(float d) { return r(d + 1); } float x = r(0);",
    "int i; for (;;) { i++; }",
    "int i; for (i = 0; 1; i++) { VCF1.Cutoff = i; }",
    "int a = 1 << 33; int b = -8 >> 1; int c = 7 mod 0; int d = 5 / 0; float e = 1.0 / 0;",
    "int x = 2147483647; x = x + 1; x = x * 65536; float y = -x; int z = y;",
    "float x = paramTest(1.5, 2, 3.5, 4, 5, 6.5); x += 2; x -= 1; x *= 3; x /= 0;",
    "{ float inner = 1; } float inner = 2; } } { int q; { int q2; } }",
    "OSC.Level = OSC.active + VCF2.id + Module[0].numParameters + Module[99].id;",
    "float x = OSC.Parameter[200]; Global.Parameter[-1] = 3; Global.Parameter[65535] = 1;",
    "int k; for (k = 0; k < 300; k++) { OSC.Tune[k] = k; VCF[k].Cutoff = k; }",
    "float v = 0; v++; ++v; v--; --v; int w = v++; w = ++v;",
    "float g(float a, int b, float c) { return a + b * c; } float x = g(1, 2, 3.5);",
    "int h(int a) { if (a > 0) { return h(a - 1) + 1; } return 0; } int y = h(100);",
};

const char* const kTokens[] = {
    "float ",
    "int ",
    "const ",
    "string ",
    "if",
    "else",
    "for",
    "break",
    "return",
    "x",
    "y",
    "n",
    "a",
    "f",
    "sin",
    "rand",
    "paramTest",
    "clamp",
    "main",
    "1",
    "2.5",
    "0",
    "-1",
    "99999999",
    "3.f",
    "1.2.3",
    ".5",
    "=",
    "+",
    "-",
    "*",
    "/",
    "<",
    ">",
    "<=",
    ">=",
    "==",
    "!=",
    "!",
    "++",
    "--",
    "+=",
    "(",
    ")",
    "[",
    "]",
    "{",
    "}",
    ",",
    ";",
    ";",
    ";",
    " ",
    " ",
    "\n",
    "\t",
    "\r",
    "VCF1.Cutoff",
    "VCF[",
    "OSC.Tune[",
    "ENV.Stage[1].Rate[",
    "Module[",
    "].Parameter[",
    "Global.numModules",
    "Global.Parameter[",
    ".max",
    ".id",
    ".",
    "OSC.Level.min",
    "x.y.z",
    "&",
    "%",
    "?",
    "\"",
    "'",
    ":",
    "~",
    "^",
    "|",
    "//",
    "\xC3\xA9",
    "\x01",
    "\x7f",
    "$",
    "float f(float v) {",
    "int g(int k) {",
    "a[",
    "x = ",
    "for (;;) {",
    "if (x) ",
};

std::string tokenSoup(std::mt19937& random)
{
    std::string s;
    const int count = 1 + int(random() % 48);
    for (int k = 0; k < count; ++k)
        s += kTokens[random() % (sizeof(kTokens) / sizeof(kTokens[0]))];
    return s;
}

std::string mutated(std::mt19937& random)
{
    std::string s = kSeeds[random() % (sizeof(kSeeds) / sizeof(kSeeds[0]))];
    const int mutations = 1 + int(random() % 4);
    for (int m = 0; m < mutations && !s.empty(); ++m) {
        const size_t at = random() % s.size();
        const size_t length = 1 + random() % 8;
        switch (random() % 6) {
        case 0:
            s.erase(at, length);
            break;
        case 1:
            s.insert(at, s.substr(at, length));
            break;
        case 2:
            s.insert(at, kTokens[random() % (sizeof(kTokens) / sizeof(kTokens[0]))]);
            break;
        case 3:
            s[at] = char(32 + random() % 95);
            break;
        case 4:
            s.resize(at);
            break;
        default:
            s[at] = char(1 + random() % 255);
            break;
        }
    }
    return s;
}

std::string randomBytes(std::mt19937& random)
{
    std::string s(size_t(1 + random() % 80), ' ');
    for (char& c : s)
        c = char(1 + random() % 255);
    return s;
}

std::string anyScript(std::mt19937& random)
{
    switch (random() % 8) {
    case 0:
    case 1:
    case 2:
        return tokenSoup(random);
    case 3:
        return randomBytes(random);
    case 4:
        return kSeeds[random() % (sizeof(kSeeds) / sizeof(kSeeds[0]))];
    default:
        return mutated(random);
    }
}

/**
 * True when text left over from a block refused half way cannot change how the reader reads the
 * lines behind it (no comment opener, quote, block opener or end marker).
 */
bool harmless(const std::string& script)
{
    return script.find("/*") == std::string::npos
        && script.find_first_of("$'<") == std::string::npos
        && script.find('\0') == std::string::npos;
}

void checkAfterRead(ScriptRig& r, const std::string& what)
{
    KT_ParaMan* pm = r.pm;
    BOOST_TEST(pm->mReading == 0, what);
    BOOST_TEST(pm->mLoading == 0, what);
    BOOST_TEST(pm->mReadLevel == -1, what);
    BOOST_TEST(r.scripts().getContext(0) == nullptr, what);
    BOOST_TEST(r.scripts().getKeyWords()->countAccessors() == 0, what);
    BOOST_TEST(r.scripts().getKeyWords()->countSymbols() == 0, what);
    for (int32_t i = 0; i < pm->getNumTableParameters(); ++i) {
        const ParameterInfo& info = r.rig.info(i);
        const int32_t kind = info.type & 0xff;
        if (kind != 0 && kind != 1 && kind != 2 && kind != 5)
            continue;
        const float v = pm->getParameterValue(i, false);
        BOOST_TEST((std::isfinite(v) && v >= info.minValue && v <= info.maxValue),
            what << ": " << info.longName << " = " << v);
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(PresetScriptsFuzz)

BOOST_AUTO_TEST_CASE(random_blocks_never_harm_the_read)
{
    ScriptRig r;
    r.scripts().setReadStepBudget(kBudget);
    std::mt19937 random(20261214u);
    for (int n = 0; n < kTexts; ++n) {
        const std::string script = anyScript(random);
        r.set(r.vcf2, ScriptRig::Resonance, 0.f);
        r.read("#KT=Zarn\n#defaults=no\n<?" + script + "\n?>\n#cm=VCF2\nRes=33\n");
        const std::string what = "text " + std::to_string(n);
        checkAfterRead(r, what);
        if (harmless(script))
            BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f, what << ": " << script);
    }
}

BOOST_AUTO_TEST_CASE(several_blocks_per_text_share_one_context)
{
    ScriptRig r;
    r.scripts().setReadStepBudget(kBudget);
    std::mt19937 random(7u);
    for (int n = 0; n < kTexts / 4; ++n) {
        std::string text = "#KT=Zarn\n#defaults=no\n";
        bool clean = true;
        const int blocks = 2 + int(random() % 3);
        for (int b = 0; b < blocks; ++b) {
            const std::string script = anyScript(random);
            clean = clean && harmless(script);
            text += "<?" + script + "\n?>\n#cm=VCF2\nRes=" + std::to_string(b) + "\n";
        }
        // A text cut anywhere, even inside a block.
        if (random() % 4 == 0)
            text.resize(random() % text.size());
        else if (clean)
            text += "#cm=VCF1\nRes=44\n";
        r.set(r.vcf1, ScriptRig::Resonance, 0.f);
        r.read(text);
        const std::string what = "text " + std::to_string(n);
        checkAfterRead(r, what);
        if (clean && text.size() >= 8 && text.compare(text.size() - 8, 8, "\nRes=44\n") == 0)
            BOOST_TEST(r.value(r.vcf1, ScriptRig::Resonance) == 44.f, what);
    }
}

BOOST_AUTO_TEST_SUITE_END()
