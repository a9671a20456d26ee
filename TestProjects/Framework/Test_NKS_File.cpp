// The NKS file case: a whole record written to disk and read back. The file lies in the working
// folder, which zarn-selftest makes a fresh scratch folder for every run, under a name of its
// own, and is removed however the case ends.

#include "KT_Files/NKS/NKS_Container.h"
#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_Exceptions.h"
#include "KT_Files/NKS/NKS_File.h"
#include "KantilFrame/Base/KT_STD.h"
#include "TestProjects/Framework/Test_NKS_Records.h"

#include <boost/test/unit_test.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace {

// A unique name: two runs in one folder never share the file. The destructor removes it also
// when a step throws, so that no failed run leaves it behind.
class NksScratchFile {
public:
    NksScratchFile()
    {
        char name[] = "./NKS_File_readWrite_XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            throw std::runtime_error(std::string("no scratch file: ") + std::strerror(errno));
        ::close(fd);
        mPath = name;
    }
    ~NksScratchFile() { std::remove(mPath.c_str()); }
    NksScratchFile(const NksScratchFile&) = delete;
    NksScratchFile& operator=(const NksScratchFile&) = delete;
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

} // namespace

BOOST_AUTO_TEST_CASE(NKS_File_readWrite)
{
    try {
        const NksScratchFile tempFile;
        auto riffFile = NKS_Container::createNew();
        NKS_File::addMissingChunks(riffFile->riff());

        NKS_Data formScatchData;
        SoundInfoChunk& sic = formScatchData.soundInfo();
        fillSelfTestSoundInfo(sic);

        ControllerAssignmetChunk& cac = formScatchData.controllerAssignments();
        fillSelfTestPages(cac, "cutoff ", "section a", "section b");

        static const char kState[] = "Sphinx of black quartz, judge my vow, please.";
        static_assert(sizeof kState - 1 == 45, "the state is 45 bytes");
        formScatchData.setPluginState(reinterpret_cast<const uint8_t*>(kState), sizeof kState - 1);

        NKS_File nksFile(riffFile->riff(), &formScatchData);
        nksFile.write(tempFile.path());

        NKS_Data formScatchDataLoad;
        auto riffFileLoad = NKS_Container::open(tempFile.path());
        NKS_File nksFileLoad(riffFileLoad->riff(), &formScatchDataLoad);
        nksFileLoad.read();

        BOOST_CHECK(formScatchDataLoad.toString().size() == formScatchData.toString().size());
    } catch (const KT_Exception& e) {
        KT_STD::debugPrint("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("uncaught exception: %s", e.what());
        BOOST_CHECK(false);
    }
}
