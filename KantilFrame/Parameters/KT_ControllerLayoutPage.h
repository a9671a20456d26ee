#pragma once
/**
 * Controller pages for NKS hosts: hardware controllers show a patch as pages of knobs grouped
 * into named sections. Three small value classes describe them:
 *
 * - `KT_ControllerLayoutParameter`: one knob, its display name and the engine parameter it
 *   drives (a record of the instance's parameter table; null when the product found none);
 * - `KT_ControllerLayoutPageSection`: a named, ordered group of knobs;
 * - `KT_ControllerLayoutPage`: a named, ordered list of sections, built for a number of knobs.
 *
 * The product's audio manager builds the pages for the current patch; the VST2 view interface
 * hands them to the host. All three copy by value.
 *
 * Thread contract: plain values; built and read on the UI thread.
 */
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ParameterInfo;

class KT_ControllerLayoutParameter {
public:
    KT_ControllerLayoutParameter(std::string name, ParameterInfo* parameter)
        : mName(std::move(name))
        , mParameter(parameter)
    {
    }
    virtual ~KT_ControllerLayoutParameter() = default;
    KT_ControllerLayoutParameter(const KT_ControllerLayoutParameter&) = default;
    KT_ControllerLayoutParameter& operator=(const KT_ControllerLayoutParameter&) = default;

    std::string getName() const { return mName; }
    /** The parameter record; null when the parameter was not found. */
    ParameterInfo* getParameter() const { return mParameter; }

private:
    std::string mName;
    ParameterInfo* mParameter;
};

class KT_ControllerLayoutPageSection {
public:
    explicit KT_ControllerLayoutPageSection(std::string name)
        : mName(std::move(name))
    {
    }
    virtual ~KT_ControllerLayoutPageSection() = default;
    KT_ControllerLayoutPageSection(const KT_ControllerLayoutPageSection&) = default;
    KT_ControllerLayoutPageSection& operator=(const KT_ControllerLayoutPageSection&) = default;

    /** Appends a copy of the knob. */
    void addParameter(const KT_ControllerLayoutParameter& parameter)
    {
        mParameters.push_back(parameter);
    }
    const std::string& getName() const { return mName; }
    const std::vector<KT_ControllerLayoutParameter>& getParameters() const { return mParameters; }
    int32_t getNumParameters() const { return int32_t(mParameters.size()); }

private:
    std::string mName;
    std::vector<KT_ControllerLayoutParameter> mParameters;
};

class KT_ControllerLayoutPage {
public:
    KT_ControllerLayoutPage(std::string name, int32_t expectedCount)
        : mName(std::move(name))
        , mExpectedCount(expectedCount)
    {
    }
    virtual ~KT_ControllerLayoutPage() = default;
    KT_ControllerLayoutPage(const KT_ControllerLayoutPage&) = default;
    KT_ControllerLayoutPage& operator=(const KT_ControllerLayoutPage&) = default;

    /**
     * Appends a copy of the section and counts its knobs; past the expected count logs
     * "Warning!!! KT_ControllerLayoutPage::addSection: More parameters set than expected!" and
     * keeps the section all the same.
     */
    void addSection(const KT_ControllerLayoutPageSection& section);

    const std::string& getName() const { return mName; }
    const std::vector<KT_ControllerLayoutPageSection>& getSections() const { return mSections; }
    /** Knobs in all sections added so far. */
    int32_t getParameterCount() const { return mParameterCount; }
    /** Knobs per page the page was built for. */
    int32_t getExpectedCount() const { return mExpectedCount; }

private:
    std::string mName;
    std::vector<KT_ControllerLayoutPageSection> mSections;
    int32_t mParameterCount = 0;
    int32_t mExpectedCount;
};
