#pragma once
// The records the NKS self-test cases write: the chunk cases pack them on their own, the file
// case writes them into a whole sound file.

#include "KT_Files/NKS/NKS_ControllerAssignmetChunk.h"
#include "KT_Files/NKS/NKS_SoundInfoChunk.h"

inline void fillSelfTestSoundInfo(SoundInfoChunk& sic)
{
    sic.setStringProperty(&SoundInfoChunkProperty::AUTHOR, "QX");
    sic.setStringProperty(&SoundInfoChunkProperty::NAME, "geiles preset");
    sic.setStringProperty(&SoundInfoChunkProperty::COMMENT, "super duper knorke");
    sic.setStringProperty(&SoundInfoChunkProperty::VENDOR, "ich h\u00f6chst selbst");
    sic.setStringProperty(&SoundInfoChunkProperty::DEVICE_TYPE, "INST");
    sic.setStringProperty(&SoundInfoChunkProperty::UUID, "1234abc");
    sic.addBankChainEntry("bank1");
    sic.addBankChainEntry("bank2");
    sic.addTypeWithSubType("type1", "type2");
    sic.addTypeWithSubType("type3", "type4");
    sic.addMode("mode1");
    sic.addMode("mode2");
    sic.addMode("mode3");
}

/** Two pages of 8 slots with ids 1 to 8, all named `name`; the first slot of each page opens the
 *  page's section. */
inline void fillSelfTestPages(ControllerAssignmetChunk& cac, const char* name,
    const char* firstSection, const char* secondSection)
{
    cac.addPage();
    cac.addPage();
    for (int page = 0; page < 2; ++page) {
        for (int i = 1; i <= 8; ++i) {
            ParameterAssignmetChunk& slot = cac.getParameter(page, i - 1);
            slot.setIntProperty(&ParameterAssignmetChunkProperty::ID, i);
            slot.setStringProperty(&ParameterAssignmetChunkProperty::NAME, name);
            if (i == 1)
                slot.setStringProperty(&ParameterAssignmetChunkProperty::SECTION,
                    page == 0 ? firstSection : secondSection);
            slot.setBoolProperty(&ParameterAssignmetChunkProperty::AUTONAME, false);
            slot.setBoolProperty(&ParameterAssignmetChunkProperty::VFLAG, true);
        }
    }
}
