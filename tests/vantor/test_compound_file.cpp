// The compound file writer, read back through libgsf, an independent reader.
#include <gtest/gtest.h>

#include <gsf/gsf.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "aafwriter/compound_file.h"

namespace {

using aaf::ClassId;
using aaf::CompoundFileWriter;

std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return v;
}

class GsfFile {
public:
    explicit GsfFile(const std::string& path)
    {
        GError* err = nullptr;
        input_ = gsf_input_stdio_new(path.c_str(), &err);
        if (!input_) {
            if (err) g_error_free(err);
            return;
        }
        infile_ = gsf_infile_msole_new(input_, &err);
        if (err) g_error_free(err);
    }
    ~GsfFile()
    {
        if (infile_) g_object_unref(infile_);
        if (input_) g_object_unref(input_);
    }
    GsfInfile* root() const { return infile_; }

private:
    GsfInput* input_ = nullptr;
    GsfInfile* infile_ = nullptr;
};

std::vector<uint8_t> readAll(GsfInput* in)
{
    std::vector<uint8_t> data(static_cast<size_t>(gsf_input_size(in)));
    if (!data.empty()) gsf_input_read(in, data.size(), data.data());
    return data;
}

std::string tempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

TEST(CompoundFile, NamesSortByLengthThenUpperCase)
{
    EXPECT_TRUE(aaf::compoundNameLess(u"b", u"aa"));
    EXPECT_TRUE(aaf::compoundNameLess(u"abc", u"ABD"));
    EXPECT_FALSE(aaf::compoundNameLess(u"abc", u"ABC"));
}

TEST(CompoundFile, TreeStreamsAndClassIdsReadBack)
{
    gsf_init();
    const ClassId rootId{0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x2F, 0x00, 0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01};
    const ClassId childId{0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x30, 0x00, 0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01};

    CompoundFileWriter w;
    w.setClassId(w.root(), rootId);
    w.addStream(w.root(), u"properties", pattern(100, 1));       // mini stream
    w.addStream(w.root(), u"big", pattern(10000, 2));            // own sectors
    w.addStream(w.root(), u"empty", {});
    const auto header = w.addStorage(w.root(), u"Header-2", childId);
    w.addStream(header, u"properties", pattern(4095, 3));        // largest mini stream
    w.addStream(header, u"exact", pattern(4096, 4));             // smallest sector stream
    for (int i = 0; i < 40; ++i) {                                // several directory sectors
        const auto s = w.addStorage(header, u"Mobs{" + std::u16string(1, char16_t(u'a' + i % 26)) +
                                                std::u16string(i / 26 + 1, u'x') + u"}");
        w.addStream(s, u"properties", pattern(static_cast<size_t>(20 + i), static_cast<uint8_t>(i)));
    }

    const auto path = tempPath("clavory_cfb_test.aaf");
    std::string error;
    ASSERT_TRUE(w.save(path, &error)) << error;

    GsfFile f(path);
    ASSERT_NE(f.root(), nullptr);
    uint8_t clsid[16];
    ASSERT_TRUE(gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(f.root()), clsid));
    EXPECT_EQ(0, std::memcmp(clsid, rootId.data(), 16));

    auto* props = gsf_infile_child_by_name(f.root(), "properties");
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(readAll(props), pattern(100, 1));
    g_object_unref(props);

    auto* big = gsf_infile_child_by_name(f.root(), "big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(readAll(big), pattern(10000, 2));
    g_object_unref(big);

    auto* empty = gsf_infile_child_by_name(f.root(), "empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(gsf_input_size(empty), 0);
    g_object_unref(empty);

    auto* hdr = GSF_INFILE(gsf_infile_child_by_name(f.root(), "Header-2"));
    ASSERT_NE(hdr, nullptr);
    ASSERT_TRUE(gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(hdr), clsid));
    EXPECT_EQ(0, std::memcmp(clsid, childId.data(), 16));
    EXPECT_EQ(gsf_infile_num_children(hdr), 42);
    auto* p2 = gsf_infile_child_by_name(hdr, "properties");
    auto* ex = gsf_infile_child_by_name(hdr, "exact");
    ASSERT_NE(p2, nullptr);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(readAll(p2), pattern(4095, 3));
    EXPECT_EQ(readAll(ex), pattern(4096, 4));
    g_object_unref(p2);
    g_object_unref(ex);
    auto* mob = GSF_INFILE(gsf_infile_child_by_name(hdr, "Mobs{nxx}"));  // i = 39
    ASSERT_NE(mob, nullptr);
    auto* mp = gsf_infile_child_by_name(mob, "properties");
    ASSERT_NE(mp, nullptr);
    EXPECT_EQ(readAll(mp), pattern(59, 39));
    g_object_unref(mp);
    g_object_unref(mob);
    g_object_unref(hdr);
    std::remove(path.c_str());
}

TEST(CompoundFile, LargeFileNeedsManyFatSectors)
{
    gsf_init();
    CompoundFileWriter w;
    // 20 MiB in sector streams: five FAT sectors, still within the header's table.
    for (int i = 0; i < 5; ++i) w.addStream(w.root(), u"s" + std::u16string(1, char16_t(u'0' + i)), pattern(4 << 20, static_cast<uint8_t>(i)));
    const auto path = tempPath("clavory_cfb_large.aaf");
    std::string error;
    ASSERT_TRUE(w.save(path, &error)) << error;
    GsfFile f(path);
    ASSERT_NE(f.root(), nullptr);
    auto* s3 = gsf_infile_child_by_name(f.root(), "s3");
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(readAll(s3), pattern(4 << 20, 3));
    g_object_unref(s3);
    std::remove(path.c_str());
}

TEST(CompoundFile, RejectsBadNamesAndUnwritablePaths)
{
    CompoundFileWriter w;
    w.addStream(w.root(), u"properties", {1});
    EXPECT_THROW(w.addStream(w.root(), u"PROPERTIES", {1}), std::invalid_argument);
    EXPECT_THROW(w.addStorage(w.root(), std::u16string(32, u'a')), std::invalid_argument);
    EXPECT_THROW(w.addStorage(w.root(), u"a/b"), std::invalid_argument);
    EXPECT_THROW(w.addStorage(99, u"x"), std::invalid_argument);
    std::string error;
    EXPECT_FALSE(w.save("/nonexistent-folder/x.aaf", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
