#pragma once
// The sound information the NKS self-test cases write: the chunk case packs it on its own, the
// file case writes it into a whole sound file.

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
