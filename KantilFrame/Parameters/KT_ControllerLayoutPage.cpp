#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"

#include "KantilFrame/Base/KT_STD.h"

void KT_ControllerLayoutPage::addSection(const KT_ControllerLayoutPageSection& section)
{
    mSections.push_back(section);
    mParameterCount += section.getNumParameters();
    if (mParameterCount > mExpectedCount)
        KT_STD::debugPrint(
            "Warning!!! KT_ControllerLayoutPage::addSection: More parameters set than expected!");
}
