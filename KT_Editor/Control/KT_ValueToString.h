#pragma once
/**
 * Value formatters: named objects that turn a parameter value into the short text the editor
 * shows (12.5ms, -6.0dB, 50 : 50). The process-wide control registry keeps them as one sibling
 * chain in registration order; a control port holds one.
 *
 * Every formatter writes a bounded text: at most `size - 1` characters and a terminator, cut at
 * the buffer, whatever the value (a huge or non-finite value never overruns the buffer).
 *
 * Thread contract: UI thread only.
 */
#include "KantilFrame/Objects/KT_Tree.h"

#include <cstddef>
#include <cstdint>

class KT_View_ControlsRegistrar;
class KT_ViewMan;
struct ParameterInfo;

class KT_ValueToStringObject : public KT_Tree {
public:
    /** Texts of the default buffer callers use. */
    static constexpr size_t kTextSize = 64;

    /** Named "noSetATValueToStringObject" without a name; names keep at most 31 characters. */
    explicit KT_ValueToStringObject(const char* name = nullptr);
    ~KT_ValueToStringObject() override;

    const char* getName() const override { return mName; }
    /** This formatter, its subtree or a later sibling named exactly `name`; null. */
    virtual KT_ValueToStringObject* findByName(const char* name);
    /** Whether the formatter shows this parameter: true for every formatter here. */
    virtual bool accepts(const ParameterInfo* record) const;
    /**
     * Writes the text of `*value` (parameter units) for `record` into `text` (room `size`).
     * Nothing is written without a record, a value or a buffer. `viewMan` may be null: then
     * the fine display is off and a parameter reference shows nothing.
     */
    virtual void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size);

protected:
    /** The generic rules: "%d", "%.2f", a parameter reference's "module: name", "unknown value". */
    void formatGeneric(
        KT_ViewMan* viewMan, const ParameterInfo* record, float value, char* text, size_t size);
    /** Whether the view manager's focus control was last pressed with shift. */
    static bool isFine(KT_ViewMan* viewMan);

    /** One branch of a unit display: values from `from` on print with `format`, divided by
     *  `divisor`. */
    struct UnitStep {
        double from;
        const char* format;
        double divisor;
    };
    /** A unit display: how whole numbers print, and the branches of continuous and XY values
     *  (compared by magnitude or as they are), `last` below the last branch. */
    struct UnitRule {
        void (*whole)(char* text, size_t size, double value);
        bool magnitude;
        const UnitStep* steps;
        int32_t numSteps;
        const char* last;
    };
    /** Discrete values through `whole`, continuous and XY values through the branches, other
     *  types by the generic rules. */
    void formatUnit(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size, const UnitRule& rule);

    char mName[32] {};
};

class KT_RatioValueToStringObject : public KT_ValueToStringObject {
public:
    KT_RatioValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

class KT_HertzValueToStringObject : public KT_ValueToStringObject {
public:
    KT_HertzValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

class KT_MsecValueToStringObject : public KT_ValueToStringObject {
public:
    KT_MsecValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

class KT_PercentValueToStringObject : public KT_ValueToStringObject {
public:
    KT_PercentValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

class KT_MixValueToStringObject : public KT_ValueToStringObject {
public:
    KT_MixValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

class KT_BalanceValueToStringObject : public KT_ValueToStringObject {
public:
    KT_BalanceValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

class KT_DBValueToStringObject : public KT_ValueToStringObject {
public:
    KT_DBValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

class KT_IpsValueToStringObject : public KT_ValueToStringObject {
public:
    KT_IpsValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

class KT_EmptyValueToStringObject : public KT_ValueToStringObject {
public:
    KT_EmptyValueToStringObject();
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;
};

/** Two texts: `offText` for values of 0 or less (cut to a whole number), else `onText`. */
class KT_BtnValueToStringObject : public KT_ValueToStringObject {
public:
    KT_BtnValueToStringObject(const char* name, const char* offText, const char* onText);
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override;

private:
    const char* mOffText;
    const char* mOnText;
};

/**
 * Registers the built-in formatters in their fixed order: generic, ratio, hertz, msec, percent,
 * mix, balance, dbval, ips, onoff, empty, onetwo, bipolarUnipolar. Names already registered are
 * refused by the registry (and the new object deleted).
 */
void KT_registerBuiltInValueFormatters(KT_View_ControlsRegistrar& registry);
