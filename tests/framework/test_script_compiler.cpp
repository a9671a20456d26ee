// The script compiler: typing, statements, control flow, functions, scopes, arrays, properties,
// the error codes and the caps, each compiled and run in a context of its own.
#include "tests/framework/ScriptCompilerRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <ostream>
#include <string>

using ZarnTest::errorCodeIn;
using ZarnTest::LogCapture;
using ZarnTest::ScriptCompilerRig;

namespace bdata = boost::unit_test::data;

namespace {

struct ErrorCase {
    const char* text;
    int32_t code;
};
std::ostream& operator<<(std::ostream& out, const ErrorCase& c)
{
    return out << '"' << c.text << "\" -> " << c.code;
}

/** Each text fails with its code; nothing of the block runs (the marker stays 0). */
const ErrorCase kErrorCases[] = {
    { "float Test.Value = 1;", -1 },
    { "float a; a = float b;", -2 },
    { "float a; float a;", -3 },
    { "float(a);", -4 },
    { "float a; a[1] = 2;", -6 },
    { "float a = 1.2.3;", -7 },
    { "float a = 3f;", -8 },
    { "float a = Test.1x;", -9 },
    { "float a; a = a 5;", -10 },
    { "float a[0];", -13 },
    { "float a[ ];", -13 },
    { "const a = 1;", -14 },
    { "float a[];", -15 },
    { "string s;", -15 },
    { "float a = {1};", -16 },
    { "float a; a = 1];", -17 },
    { "float a = Test.(1);", -19 },
    { "float a; a = a(1);", -21 },
    { "float a[3]; float b = a;", -23 },
    { "float a = 1);", -24 },
    { "float a; a = . ;", -25 },
    { "float b = Foo[1];", -26 },
    { "float b = Foo[1](2);", -27 },
    { "float a = (1;", -28 },
    { "float a; a = 3++;", -29 },
    { "float a; a = + 1;", -30 },
    { "float a; 3 = a;", -31 },
    { "float a[2] = 5;", -31 },
    { "float a; a = * 2;", -32 },
    { "float a; a = / 2;", -33 },
    { "float a; a = 1 + {2};", -37 },
    { "float a; a = 1 };", -38 },
    { "float a; a = 1, 2;", -39 },
    { "float m = max(1,,2);", -41 },
    { "float a; = 3;", -42 },
    { "int a; a <<= 1;", -42 },
    { "float a; ++float b;", -44 },
    { "float a; ++if (a) a = 1;", -45 },
    { "float a; a = if;", -46 },
    { "float a = (1 ?>", -50 },
    { "float f(float x) { return x; ?>", -50 },
    { "float a[3;", -51 },
    { "float a b;", -52 },
    { "int a[3] = {1,2,3,4};", -53 },
    { "float a; a = ();", -55 },
    { "float a; if  (a) a = 1;", -56 },
    { "float a; if a a = 1;", -56 },
    { "float a; else a = 1;", -58 },
    { "float a; a = a !;", -59 },
    { "float a; for (a = 0; a < 1; a = a + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + "
      "1) a = 2;",
        -60 },
    { "float a; for (a = 0; a < 1; a++) { break }", -61 },
    { "break;", -62 },
    { "float a; for (a = 0; a < 1; a++) a = 1 + break;", -62 },
    { "float a = nosuch(1);", -63 },
    { "float a = main(1);", -63 },
    { "float a = later(1); float later(float x) { return x; }", -63 },
    { "string s(float x) { return x; } float a = s(1);", -64 },
    { "float a = sin 1;", -66 },
    { "float a = sin  (1);", -66 },
    { "float a = max(1);", -67 },
    { "float a = max(1, 2, 3);", -67 },
    { "float a = Nope.Value;", -68 },
    { "float a; b = 1;", -68 },
    { "float f(float x) { float g(float y) { return y; } return x; }", -70 },
    { "float f() { return 1; }", -71 },
    { "float f(float x[2]) { return 1; }", -71 },
    { "float f(float x y) { return 1; }", -71 },
    { "float a; if (1) break;", -73 },
    { "return 1;", -74 },
    { "float f(float x) { for (return 1; x < 1; x++) x = 1; return x; }", -75 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ScriptCompiler)

BOOST_DATA_TEST_CASE(errors_stop_the_block_with_their_code, bdata::make(kErrorCases), c)
{
    ScriptCompilerRig rig;
    rig.run("int marker;");
    LogCapture log;
    rig.run(std::string("marker = 1; ") + c.text + " ?>");
    BOOST_TEST(errorCodeIn(log.text()) == c.code);
    BOOST_TEST(rig.i("marker") == 0);
}

BOOST_AUTO_TEST_CASE(the_left_operand_decides_the_type)
{
    ScriptCompilerRig rig;
    rig.run("float a = 1 + 2.7; float b = 2.7 + 1; int c = 2.9; float d = 1 < 1.5;"
            "float e = 1.5 > 1; int g = 7 / 2; float h = 7.0 / 2; float k = 2.5 * 2;"
            "int m = -8 >> 1; int n = 1 << 4; ?>");
    BOOST_TEST(rig.f("a") == 3.0f);
    BOOST_TEST(rig.f("b") == 3.7f);
    BOOST_TEST(rig.i("c") == 2);
    BOOST_TEST(rig.f("d") == 0.0f);
    BOOST_TEST(rig.f("e") == 1.0f);
    BOOST_TEST(rig.i("g") == 3);
    BOOST_TEST(rig.f("h") == 3.5f);
    BOOST_TEST(rig.f("k") == 5.0f);
    BOOST_TEST(rig.i("m") == -4);
    BOOST_TEST(rig.i("n") == 16);
}

BOOST_AUTO_TEST_CASE(precedence_and_left_to_right_association)
{
    ScriptCompilerRig rig;
    rig.run("int a = 2 + 3 * 4; int b = 10 - 4 - 3; int c = (2 + 3) * 4; int d = 1 + 2 < 4;"
            "int e = 20 / 2 / 5; float f = -(1.5 + 1); int g = -2 * -3; ?>");
    BOOST_TEST(rig.i("a") == 14);
    BOOST_TEST(rig.i("b") == 3);
    BOOST_TEST(rig.i("c") == 20);
    BOOST_TEST(rig.i("d") == 1);
    BOOST_TEST(rig.i("e") == 2);
    BOOST_TEST(rig.f("f") == -2.5f);
    BOOST_TEST(rig.i("g") == 6);
}

BOOST_AUTO_TEST_CASE(prefix_operators_fold_on_constants_and_run_on_values)
{
    ScriptCompilerRig rig;
    rig.run("float a = !0.5; float b = !0.0; int c = !0; int d = !7; float e = -2.5;"
            "float x = 2; float y = -x; int i = 3; int j = !i; float z = --x; ?>");
    BOOST_TEST(rig.f("a") == 1.0f);
    BOOST_TEST(rig.f("b") == 0.0f);
    BOOST_TEST(rig.i("c") == 1);
    BOOST_TEST(rig.i("d") == 0);
    BOOST_TEST(rig.f("e") == -2.5f);
    BOOST_TEST(rig.f("y") == -2.0f);
    BOOST_TEST(rig.i("j") == 0);
    BOOST_TEST(rig.f("x") == 1.0f);
    BOOST_TEST(rig.f("z") == 1.0f);
}

BOOST_AUTO_TEST_CASE(increments_and_compound_assignments)
{
    ScriptCompilerRig rig;
    rig.run("float y = 3; y++; float z = 0; float w = 0; ?>");
    BOOST_TEST(rig.f("y") == 4.0f);
    rig.run("z = y++; ?>");
    BOOST_TEST(rig.f("z") == 4.0f);
    BOOST_TEST(rig.f("y") == 5.0f);
    rig.run("w = ++y; ?>");
    BOOST_TEST(rig.f("w") == 6.0f);
    BOOST_TEST(rig.f("y") == 6.0f);
    rig.run("int k = 10; k += 5; k -= 3; k *= 2; k /= 4; int q = 5; q--; ?>");
    BOOST_TEST(rig.i("k") == 6);
    BOOST_TEST(rig.i("q") == 4);
}

BOOST_AUTO_TEST_CASE(conditions_truncate_to_int)
{
    ScriptCompilerRig rig;
    rig.run("float x = 0; float y = 0; if (0.5) x = 1; if (0.5 > 0) y = 1; ?>");
    BOOST_TEST(rig.f("x") == 0.0f);
    BOOST_TEST(rig.f("y") == 1.0f);
}

BOOST_AUTO_TEST_CASE(if_else_runs_exactly_one_part)
{
    ScriptCompilerRig rig;
    rig.run("int c = 1; int a = 0; int b = 0; if (c) a = a + 1; else b = b + 1;"
            "c = 0; if (c) a = a + 10; else b = b + 10; ?>");
    BOOST_TEST(rig.i("a") == 1);
    BOOST_TEST(rig.i("b") == 10);
    // The then-part's own false condition leaves 0 in the condition register; the else must
    // still not run.
    rig.run("int p = 0; int q = 0; if (1) { if (0) p = 5; } else q = 1;"
            "if (0) p = 7; else if (1) q = q + 2; else p = 9; ?>");
    BOOST_TEST(rig.i("p") == 0);
    BOOST_TEST(rig.i("q") == 2);
}

BOOST_AUTO_TEST_CASE(for_loops_and_break)
{
    ScriptCompilerRig rig;
    rig.run("int s = 0; for (int i = 0; i < 5; i++) s = s + i;"
            "int n = 0; for (int j = 0; j < 10; j++) { if (j == 3) break; n = n + 1; }"
            "int outer = 0; for (int a = 0; a < 3; a++) { for (int b = 0; b < 10; b++) {"
            " if (b == 2) break; outer = outer + 1; } } ?>");
    BOOST_TEST(rig.i("s") == 10);
    BOOST_TEST(rig.i("n") == 3);
    BOOST_TEST(rig.i("outer") == 6);
}

BOOST_AUTO_TEST_CASE(declarations_in_a_loop_body)
{
    ScriptCompilerRig rig;
    // A declaration emits no code: it keeps its value from pass to pass, unless it assigns.
    rig.run("int kept = 0; int reset = 0; for (int i = 0; i < 3; i++) { int k; k = k + 1; kept = k;"
            " int r = 0; r = r + 1; reset = r; } ?>");
    BOOST_TEST(rig.i("kept") == 3);
    BOOST_TEST(rig.i("reset") == 1);
}

BOOST_AUTO_TEST_CASE(scopes_retire_names_and_storage_is_fresh)
{
    ScriptCompilerRig rig;
    LogCapture log;
    rig.run("{ int v = 5; } int v; int w = v; ?>");
    BOOST_TEST(errorCodeIn(log.text()) == 0);
    BOOST_TEST(rig.i("v") == 0);
    BOOST_TEST(rig.i("w") == 0);
    BOOST_TEST(rig.variable("v")->mIndex == 1);
    // A stray "}" at the top level changes nothing.
    rig.run("} int after = 2; float twice(float x) { return x * 2; } float t = twice(2); ?>");
    BOOST_TEST(rig.i("after") == 2);
    BOOST_TEST(rig.f("t") == 4.0f);
    BOOST_TEST(errorCodeIn(log.text()) == 0);
}

BOOST_AUTO_TEST_CASE(arrays_indexes_and_initializers)
{
    ScriptCompilerRig rig;
    rig.run("int a[3] = {7}; float f[4] = {1.5, 2, 3 + 1}; int i = 1; a[i + 1] = 9;"
            "float g = f[2] + a[2]; int out = a[3]; a[-1] = 4; ?>");
    BOOST_TEST(rig.intElement("a", 0) == 7);
    BOOST_TEST(rig.intElement("a", 1) == 0);
    BOOST_TEST(rig.intElement("a", 2) == 9);
    BOOST_TEST(rig.floatElement("f", 0) == 1.5f);
    BOOST_TEST(rig.floatElement("f", 1) == 2.0f);
    BOOST_TEST(rig.floatElement("f", 2) == 4.0f);
    BOOST_TEST(rig.floatElement("f", 3) == 0.0f);
    BOOST_TEST(rig.f("g") == 13.0f);
    BOOST_TEST(rig.i("out") == 0);
    LogCapture log;
    rig.run("int b[3] = {1, 2, 3, 4}; ?>");
    BOOST_TEST(errorCodeIn(log.text()) == -53);
    BOOST_TEST(log.contains("NumArguments 4 -> b length 3\n"));
}

BOOST_AUTO_TEST_CASE(script_functions_and_recursion)
{
    ScriptCompilerRig rig;
    rig.run("int fact(int n) { if (n < 2) return 1; return n * fact(n - 1); }"
            "float fib(float n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }"
            "int g(int n) { if (n > 0) { g(n - 1); } return n; }"
            "float mix(float a, int b, float c) { return a * b + c; }"
            "int r = fact(5); float q = fib(10); int t = g(3); float m = 1 + mix(2, 3, 0.5); ?>");
    BOOST_TEST(rig.i("r") == 120);
    BOOST_TEST(rig.f("q") == 55.0f);
    BOOST_TEST(rig.i("t") == 3);
    BOOST_TEST(rig.f("m") == 7.0f); // the int on the left makes the sum an int
    // Functions of an earlier block stay callable; one without return gives 0.
    rig.run("float none(float x) { x = x + 1; } float z = 5; z = none(1) + fact(3); ?>");
    BOOST_TEST(rig.f("z") == 6.0f);
    // A then-part that does not return ends the function, not the code behind it.
    rig.run("int side = 0; int pick(int c) { if (c) side = side + 1; else return 2; }"
            "side = 10; int got = pick(1); int other = pick(0); ?>");
    BOOST_TEST(rig.i("got") == 0);
    BOOST_TEST(rig.i("other") == 2);
    BOOST_TEST(rig.i("side") == 11);
}

BOOST_AUTO_TEST_CASE(endless_recursion_is_stopped)
{
    ScriptCompilerRig rig;
    LogCapture log;
    rig.run("int depth = 0; int down(int n) { depth = n; return down(n + 1); } int z = down(1);"
            "?>");
    BOOST_TEST(log.contains("stopped machine: function calls nested too deep\n"));
    BOOST_TEST(rig.i("depth") == KT_ScriptLimits::kMaxCallDepth);
    BOOST_TEST(rig.i("z") == 0);
    rig.run("int fine = 3; ?>");
    BOOST_TEST(rig.i("fine") == 3);
}

BOOST_AUTO_TEST_CASE(variables_are_dumped_at_the_end)
{
    ScriptCompilerRig rig;
    rig.run("float x; x = 2.5; int n = 7; ?>");
    LogCapture log;
    rig.script->dumpVariables();
    BOOST_TEST(log.contains("x = 2.50\n"));
    BOOST_TEST(log.contains("n = 7\n"));
}

BOOST_AUTO_TEST_CASE(built_in_calls)
{
    ScriptCompilerRig rig;
    rig.run("float a = max(2, 7); float b = clamp(5, 2); float c = sqrt(-4) + pow2(3);"
            "float d = min(max(1, 2), 1.5) * 2; float e = paramTest(1.5, 2, 3.5, 4, 5, 6.5); ?>");
    BOOST_TEST(rig.f("a") == 7.0f);
    BOOST_TEST(rig.f("b") == 2.0f);
    BOOST_TEST(rig.f("c") == 8.0f);
    BOOST_TEST(rig.f("d") == 3.0f);
    BOOST_TEST(rig.f("e") == 1.5f);
}

BOOST_AUTO_TEST_CASE(properties_read_and_write_through_their_accessors)
{
    ScriptCompilerRig rig;
    rig.keyWords.initialValue = 3.0f;
    rig.run("float r = Test.Value * 2; Test.Value = 2.5; int i = 2; Arr[i].Value[i + 1] = 1;"
            "int n = Test.Count + 1; ?>");
    BOOST_TEST(rig.f("r") == 6.0f);
    BOOST_REQUIRE(rig.keyWords.created.size() == 4u);
    BOOST_TEST(rig.keyWords.created[1]->value == 2.5f);
    ZarnTest::RecordingProperty* indexed = rig.keyWords.created[2];
    BOOST_TEST(indexed->path == "Arr@.Value@");
    BOOST_TEST(indexed->value == 1.0f);
    BOOST_TEST(indexed->seenIndexes[0] == 2);
    BOOST_TEST(indexed->seenIndexes[1] == 3);
    BOOST_TEST(rig.i("n") == 4);
}

BOOST_AUTO_TEST_CASE(open_statements_comments_and_unknown_characters)
{
    ScriptCompilerRig rig;
    LogCapture log;
    const std::string text = "float q = 1; /* two\nlines */ q = 2; // note\n q = 5 ?>tail";
    const int32_t consumed = rig.run(text, 10);
    BOOST_TEST(consumed == int32_t(text.find("tail")));
    BOOST_TEST(rig.script->mLine == 12u);
    BOOST_TEST(rig.f("q") == 2.0f); // the last statement had no ";"
    BOOST_TEST(errorCodeIn(log.text()) == 0);
    BOOST_TEST(log.contains("Commented out"));
    rig.run("int k = 2 +& 3; ?>", 4);
    BOOST_TEST(log.contains("ERROR: Unknown instruction in Line 4: '&'\n"));
    BOOST_TEST(rig.i("k") == 5);
    rig.run("k = 1 ?; ?>", 5);
    BOOST_TEST(log.contains("Conditional Operator not yet implemented. Line 5\n"));
}

BOOST_AUTO_TEST_CASE(errors_report_the_line_reached_and_the_position)
{
    ScriptCompilerRig rig;
    LogCapture log;
    const std::string text = "float a = 1;\n\na = nosuch(2);\n?>";
    const int32_t consumed = rig.run(text, 20);
    BOOST_TEST(log.contains("Error in Line 22: Code -63\n"));
    BOOST_TEST(consumed > 0);
    BOOST_TEST(consumed < int32_t(text.size()));
    BOOST_TEST(rig.f("a") == 0.0f);
    // A function of the failed block is gone, and the next block still runs.
    rig.run("float h(float x) { return x; } float b = h(2) + nosuch(1); ?>");
    rig.run("float c = 0; c = 3; ?>");
    BOOST_TEST(rig.f("c") == 3.0f);
    BOOST_TEST(rig.keyWords.findSymbol("h") == nullptr);
}

BOOST_AUTO_TEST_CASE(end_position_cuts_the_text_for_one_call)
{
    ScriptCompilerRig rig;
    std::string text = "int x = 1; x = 2; ?>";
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    const int32_t consumed = rig.script->compileAndRun(copy.data(), 1, 10);
    BOOST_TEST(consumed == 10);
    BOOST_TEST(rig.i("x") == 1);
    BOOST_TEST(std::string(copy.data()) == text);
}

BOOST_AUTO_TEST_CASE(an_endless_loop_stops_and_keeps_its_stores)
{
    ScriptCompilerRig rig;
    LogCapture log;
    rig.run("int x = 0; for (;;) x = x + 1; ?>");
    BOOST_TEST(log.contains("stopped machine after 100000 instruction chains\n"));
    BOOST_TEST(rig.i("x") > 1000);
}

BOOST_AUTO_TEST_CASE(the_listing_names_each_instruction)
{
    ScriptCompilerRig rig;
    LogCapture log;
    rig.run("int x = 0; if (x) x = 1; ?>");
    const std::string text = log.text();
    BOOST_TEST(text.find(":\t eol\n") != std::string::npos);
    BOOST_TEST(text.find(" branch not equal/false ") != std::string::npos);
    BOOST_TEST(text.find(" Load #i ") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(the_257th_float_variable_is_out_of_memory)
{
    ScriptCompilerRig rig;
    std::string text;
    for (int k = 0; k < 256; ++k)
        text += "float v" + std::to_string(k) + ";";
    rig.run(text + "?>");
    LogCapture log;
    rig.run("float v256; ?>");
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create float v256\n"));
    BOOST_TEST(errorCodeIn(log.text()) == -15);
}

BOOST_AUTO_TEST_CASE(names_are_limited_to_their_buffers)
{
    ScriptCompilerRig rig;
    const std::string name31(31, 'n');
    const std::string name32(32, 'n');
    LogCapture log;
    rig.run("int " + name31 + " = 4; ?>");
    BOOST_TEST(errorCodeIn(log.text()) == 0);
    BOOST_TEST(rig.i(name31.c_str()) == 4);
    rig.run("int " + name32 + " = 4; ?>");
    BOOST_TEST(errorCodeIn(log.text()) == -81);
    LogCapture functions;
    rig.run("float " + std::string(64, 'f') + "(float x) { return x; } ?>");
    BOOST_TEST(errorCodeIn(functions.text()) == -81);
    LogCapture paths;
    rig.run("float p = Test." + std::string(32, 'p') + "; ?>");
    BOOST_TEST(errorCodeIn(paths.text()) == -81);
}

BOOST_AUTO_TEST_CASE(per_statement_caps)
{
    ScriptCompilerRig rig;
    rig.run("float a; int b; ?>");
    std::string entries = "a = 1";
    for (int k = 0; k < 130; ++k)
        entries += " + 1";
    LogCapture log;
    rig.run(entries + "; ?>");
    BOOST_TEST(errorCodeIn(log.text()) == -34);

    // Call arguments keep their registers until the statement ends.
    std::string floats = "a = 0";
    for (int k = 0; k < 70; ++k)
        floats += " + max(1.0, 2.0)";
    LogCapture floatLog;
    rig.run(floats + "; ?>");
    BOOST_TEST(errorCodeIn(floatLog.text()) == -36);

    // Eight indexes per path, each in an int register of its own.
    std::string ints = "b = 0";
    for (int k = 0; k < 17; ++k)
        ints += " + Arr[1].B[1].C[1].D[1].E[1].F[1].G[1].H[1]";
    LogCapture intLog;
    rig.run(ints + "; ?>");
    BOOST_TEST(errorCodeIn(intLog.text()) == -35);
    BOOST_TEST(rig.f("a") == 0.0f);
}

BOOST_AUTO_TEST_CASE(statement_nesting_is_capped)
{
    ScriptCompilerRig rig;
    rig.run("int x = 0; ?>");
    std::string deep;
    for (int k = 0; k < 100000; ++k)
        deep += "if (1) ";
    LogCapture log;
    rig.run(deep + "x = 1; ?>");
    BOOST_TEST(errorCodeIn(log.text()) == -83);
    std::string braces(100000, '{');
    LogCapture braceLog;
    rig.run("if (1) " + braces + " ?>");
    BOOST_TEST(errorCodeIn(braceLog.text()) == -83);
    std::string fine;
    for (int k = 0; k < 50; ++k)
        fine += "if (1) ";
    rig.run(fine + "x = 2; ?>");
    BOOST_TEST(rig.i("x") == 2);
}

BOOST_AUTO_TEST_CASE(a_block_that_does_not_fit_the_code_area_is_refused)
{
    ScriptCompilerRig rig;
    rig.run("int x = 0; ?>");
    std::string text;
    for (int k = 0; k < 9000; ++k)
        text += "x = 1;";
    LogCapture log;
    rig.run(text + "?>");
    BOOST_TEST(errorCodeIn(log.text()) == -82);
    BOOST_TEST(rig.i("x") == 0);
    rig.run("x = 2; ?>");
    BOOST_TEST(rig.i("x") == 2);
}

BOOST_AUTO_TEST_SUITE_END()
