// Random expressions against a small reference evaluator: the compiler's precedence levels, left
// to right association, prefix operators, parentheses and the typing by the left operand must
// give the reference's value bit for bit, assigned to an int and to a float.
#include "tests/framework/ScriptCompilerRig.h"

#include <boost/test/unit_test.hpp>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Value {
    bool isInt = true;
    int32_t i = 0;
    float f = 0.f;
};

int32_t truncate(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v < -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

int32_t precedence(const std::string& op)
{
    if (op == "*" || op == "/")
        return 5;
    if (op == "+" || op == "-")
        return 6;
    if (op == "<<" || op == ">>")
        return 7;
    return 8;
}

/** One binary operation: the right operand takes the left one's type, and so does the result. */
Value apply(const std::string& op, const Value& a, const Value& b)
{
    Value r;
    r.isInt = a.isInt;
    if (a.isInt) {
        const int32_t x = a.i;
        const int32_t y = b.isInt ? b.i : truncate(b.f);
        const auto ux = uint32_t(x);
        const auto uy = uint32_t(y);
        if (op == "+")
            r.i = int32_t(ux + uy);
        else if (op == "-")
            r.i = int32_t(ux - uy);
        else if (op == "*")
            r.i = int32_t(ux * uy);
        else if (op == "/")
            r.i = y == 0 ? 0 : (y == -1 ? int32_t(0u - ux) : x / y);
        else if (op == "<<")
            r.i = int32_t(ux << (y & 31));
        else if (op == ">>")
            r.i = x >> (y & 31);
        else if (op == "<")
            r.i = x < y;
        else if (op == "<=")
            r.i = x <= y;
        else if (op == ">")
            r.i = x > y;
        else if (op == ">=")
            r.i = x >= y;
        else if (op == "==")
            r.i = x == y;
        else
            r.i = x != y;
        return r;
    }
    const float x = a.f;
    const float y = b.isInt ? float(b.i) : b.f;
    if (op == "+")
        r.f = x + y;
    else if (op == "-")
        r.f = x - y;
    else if (op == "*")
        r.f = x * y;
    else if (op == "/")
        r.f = x / y;
    else if (op == "<<")
        r.f = float(int32_t(uint32_t(truncate(x)) << (truncate(y) & 31)));
    else if (op == ">>")
        r.f = float(truncate(x) >> (truncate(y) & 31));
    else if (op == "<")
        r.f = x < y;
    else if (op == "<=")
        r.f = x <= y;
    else if (op == ">")
        r.f = x > y;
    else if (op == ">=")
        r.f = x >= y;
    else if (op == "==")
        r.f = x == y;
    else
        r.f = x != y;
    return r;
}

/** Writes a random expression into text and returns the reference value. */
class Generator {
public:
    explicit Generator(uint32_t seed)
        : mRandom(seed)
    {
    }

    Value expression(std::string& text, int depth)
    {
        static const char* const kOperators[]
            = { "+", "-", "*", "/", "<<", ">>", "<", "<=", ">", ">=", "==", "!=" };
        std::vector<Value> values { operand(text, depth) };
        std::vector<std::string> operators;
        const int count = pick(depth > 2 ? 2 : 5);
        for (int k = 0; k < count; ++k) {
            operators.emplace_back(kOperators[pick(12)]);
            text += " " + operators.back() + " ";
            values.push_back(operand(text, depth));
        }
        for (int32_t level = 5; level <= 8; ++level) {
            for (size_t k = 0; k < operators.size();) {
                if (precedence(operators[k]) != level) {
                    ++k;
                    continue;
                }
                values[k] = apply(operators[k], values[k], values[k + 1]);
                values.erase(values.begin() + long(k) + 1);
                operators.erase(operators.begin() + long(k));
            }
        }
        return values[0];
    }

private:
    int pick(int n) { return int(mRandom() % uint32_t(n)); }

    Value operand(std::string& text, int depth)
    {
        Value v;
        switch (pick(depth > 2 ? 4 : 7)) {
        case 0:
            v.i = pick(10);
            text += std::to_string(v.i);
            return v;
        case 1: {
            const int quarters = pick(40);
            char number[32];
            std::snprintf(number, sizeof(number), "%d.%02d", quarters / 4, (quarters % 4) * 25);
            text += number;
            v.isInt = false;
            v.f = float(quarters) / 4.f;
            return v;
        }
        case 2:
            text += "i";
            v.i = 7;
            return v;
        case 3:
            text += "f";
            v.isInt = false;
            v.f = 1.5f;
            return v;
        case 4:
            text += "(";
            v = expression(text, depth + 1);
            text += ")";
            return v;
        case 5:
            text += "- ";
            v = operand(text, depth + 1);
            if (v.isInt)
                v.i = int32_t(0u - uint32_t(v.i));
            else
                v.f = std::bit_cast<float>(std::bit_cast<uint32_t>(v.f) ^ 0x80000000u);
            return v;
        default:
            text += "!";
            v = operand(text, depth + 1);
            if (v.isInt)
                v.i = v.i == 0 ? 1 : 0;
            else
                v.f = v.f == 0.f ? 0.f : 1.f; // "!" on a float: 1 for anything but zero
            return v;
        }
    }

    std::mt19937 mRandom;
};

bool sameBitsOrNaN(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (a != a && b != b);
}

} // namespace

BOOST_AUTO_TEST_SUITE(ScriptCompilerExpressions)

BOOST_AUTO_TEST_CASE(random_expressions_match_the_reference)
{
    Generator generator(20261214u);
    for (int k = 0; k < 400; ++k) {
        std::string expression;
        const Value want = generator.expression(expression, 0);
        ZarnTest::ScriptCompilerRig rig;
        rig.run("int i = 7; float f = 1.5; int ri = " + expression + "; float rf = " + expression
            + "; ?>");
        const int32_t wantInt = want.isInt ? want.i : truncate(want.f);
        const float wantFloat = want.isInt ? float(want.i) : want.f;
        BOOST_TEST_CONTEXT(expression)
        {
            BOOST_TEST(rig.i("ri") == wantInt);
            BOOST_TEST(sameBitsOrNaN(rig.f("rf"), wantFloat));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
