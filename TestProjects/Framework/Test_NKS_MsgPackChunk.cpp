// Cases of the NKS chunks: typed property access, byte-exact round trips of the sound
// information and the controller pages against streams built with the msgpack packer itself, and
// the rule that neighbouring controllers of a page do not share a section.

#include "KT_Files/NKS/NKS_ControllerAssignmetChunk.h"
#include "KT_Files/NKS/NKS_Exceptions.h"
#include "KT_Files/NKS/NKS_SoundInfoChunk.h"
#include "KantilFrame/Base/KT_STD.h"
#include "TestProjects/Framework/Test_NKS_Records.h"

#include <boost/test/unit_test.hpp>

#include <msgpack.hpp>

#include <cstdint>
#include <sstream>
#include <string>

BOOST_AUTO_TEST_CASE(MsgPackChunk_getValueWithWrongType)
{
    SoundInfoChunk sic;
    sic.setStringProperty(&SoundInfoChunkProperty::VENDOR, "wevlo audio");
    try {
        sic.getIntProperty(&SoundInfoChunkProperty::VENDOR);
        BOOST_CHECK(false);
    } catch (const ValueTypeException&) {
    }
}

BOOST_AUTO_TEST_CASE(MsgPackChunk_setValueWithWrongType)
{
    SoundInfoChunk sic;
    try {
        sic.setIntProperty(&SoundInfoChunkProperty::VENDOR, 12);
        BOOST_CHECK(false);
    } catch (const ValueTypeException&) {
    }
}

BOOST_AUTO_TEST_CASE(MsgPackChunk_readWriteNKSSoundInfoChunk)
{
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    msgpack::packer<std::stringstream> pk(buffer);
    pk.pack_map(9);
    pk.pack(std::string("author"));
    pk.pack(std::string("QX"));
    pk.pack(std::string("name"));
    pk.pack(std::string("geiles preset"));
    pk.pack(std::string("comment"));
    pk.pack(std::string("super duper knorke"));
    pk.pack(std::string("vendor"));
    pk.pack(std::string("ich h\u00f6chst selbst"));
    pk.pack(std::string("deviceType"));
    pk.pack(std::string("INST"));
    pk.pack(std::string("UUID"));
    pk.pack(std::string("1234abc"));
    pk.pack(std::string("bankchain"));
    pk.pack_array(2);
    pk.pack(std::string("bank1"));
    pk.pack(std::string("bank2"));
    pk.pack(std::string("types"));
    pk.pack_array(2);
    pk.pack_array(2);
    pk.pack(std::string("type1"));
    pk.pack(std::string("type2"));
    pk.pack_array(2);
    pk.pack(std::string("type3"));
    pk.pack(std::string("type4"));
    pk.pack(std::string("modes"));
    pk.pack_array(3);
    pk.pack(std::string("mode1"));
    pk.pack(std::string("mode2"));
    pk.pack(std::string("mode3"));
    const std::string expected = buffer.str();
    BOOST_CHECK_EQUAL(expected.size(), 193u);

    SoundInfoChunk sic;
    try {
        bool success
            = sic.unpack(reinterpret_cast<const uint8_t*>(expected.data()), expected.size());
        BOOST_CHECK(success);

        msgpack::sbuffer writtenBuffer;
        sic.pack(writtenBuffer);
        BOOST_CHECK(!std::string(writtenBuffer.data(), writtenBuffer.size()).compare(expected));

        SoundInfoChunk sic2;
        success = sic2.unpack(
            reinterpret_cast<const uint8_t*>(writtenBuffer.data()), writtenBuffer.size());
        BOOST_CHECK(success);

        SoundInfoChunk sic3;
        fillSelfTestSoundInfo(sic3);

        msgpack::sbuffer writtenBuffer2;
        sic3.pack(writtenBuffer2);
        BOOST_CHECK(!std::string(writtenBuffer2.data(), writtenBuffer2.size()).compare(expected));

        BOOST_CHECK(!sic3.getStringProperty(&SoundInfoChunkProperty::AUTHOR).compare("QX"));
        BOOST_CHECK(
            !sic3.getStringProperty(&SoundInfoChunkProperty::NAME).compare("geiles preset"));
        BOOST_CHECK(!sic3.getStringProperty(&SoundInfoChunkProperty::COMMENT)
                         .compare("super duper knorke"));

        const auto* bc = &sic3.getBankChain();
        BOOST_CHECK(!bc->at(0).compare("bank1"));
        BOOST_CHECK(!bc->at(1).compare("bank2"));

        // The types and modes of the chunk that was read, not of the one built by the setters.
        const auto* types = &sic.getTypes();
        BOOST_CHECK(!types->at(0).at(0).compare("type1"));
        BOOST_CHECK(!types->at(0).at(1).compare("type2"));
        BOOST_CHECK(!types->at(1).at(0).compare("type3"));
        BOOST_CHECK(!types->at(1).at(1).compare("type4"));

        const auto* modes = &sic.getModes();
        BOOST_CHECK(!modes->at(0).compare("mode1"));
        BOOST_CHECK(!modes->at(1).compare("mode2"));
        BOOST_CHECK(!modes->at(2).compare("mode3"));
    } catch (const KT_Exception& e) {
        KT_STD::debugPrint("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    }
}

BOOST_AUTO_TEST_CASE(MsgPackChunk_readWriteNKSControlAssignChunk)
{
    std::stringstream cabuffer(std::ios::in | std::ios::out | std::ios::binary);
    msgpack::packer<std::stringstream> pk(cabuffer);
    pk.pack_map(1);
    pk.pack(std::string("ni8"));
    pk.pack_array(2);
    for (int page = 0; page < 2; ++page) {
        pk.pack_array(8);
        for (int i = 1; i <= 8; ++i) {
            pk.pack_map(i == 1 ? 5 : 4);
            pk.pack(std::string("id"));
            pk.pack(i);
            pk.pack(std::string("name"));
            pk.pack(std::string("freq "));
            if (i == 1) {
                pk.pack(std::string("section"));
                pk.pack(std::string(page == 0 ? "section 1" : "section 2"));
            }
            pk.pack(std::string("autoname"));
            pk.pack_false();
            pk.pack(std::string("vflag"));
            pk.pack_true();
        }
    }
    const std::string expected = cabuffer.str();
    BOOST_CHECK_EQUAL(expected.size(), 572u);

    try {
        ControllerAssignmetChunk cac;
        cac.unpack(reinterpret_cast<const uint8_t*>(expected.data()), expected.size());

        msgpack::sbuffer caWrittenBuffer;
        cac.pack(caWrittenBuffer);
        BOOST_CHECK(!std::string(caWrittenBuffer.data(), caWrittenBuffer.size()).compare(expected));

        ParameterAssignmetChunk* paramChunk = &cac.getParameter(0, 0);
        paramChunk->setIntProperty(&ParameterAssignmetChunkProperty::ID, 333);
        BOOST_CHECK(paramChunk->getIntProperty(&ParameterAssignmetChunkProperty::ID) == 333);

        ControllerAssignmetChunk cac2;
        fillSelfTestPages(cac2, "freq ", "section 1", "section 2");

        msgpack::sbuffer cac2WrittenBuffer;
        cac2.pack(cac2WrittenBuffer);
        if (std::string(cac2WrittenBuffer.data(), cac2WrittenBuffer.size()).compare(expected))
            BOOST_CHECK(false);
    } catch (const KT_Exception& e) {
        KT_STD::debugPrint("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    }
}

BOOST_AUTO_TEST_CASE(MsgPackChunk_MessUpControllerSections)
{
    bool expectedExceptionCaught = false;
    ControllerAssignmetChunk cac;
    try {
        cac.addPage();
        cac.addPage();
        for (int i = 1; i <= 8; ++i) {
            ParameterAssignmetChunk& slot = cac.getParameter(1, i - 1);
            slot.setIntProperty(&ParameterAssignmetChunkProperty::ID, i);
            slot.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "freq ");
            slot.setStringProperty(&ParameterAssignmetChunkProperty::SECTION, "break it section");
            slot.setBoolProperty(&ParameterAssignmetChunkProperty::AUTONAME, false);
            slot.setBoolProperty(&ParameterAssignmetChunkProperty::VFLAG, true);
        }
        msgpack::sbuffer out;
        cac.pack(out);
    } catch (const NotStandardConformException&) {
        expectedExceptionCaught = true;
    }
    BOOST_CHECK(expectedExceptionCaught);
}
