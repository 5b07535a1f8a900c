// The compound file writer, read back through libgsf, an independent reader.
#include <gtest/gtest.h>

#include <gsf/gsf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <unistd.h>

#include "aafwriter/compound_file.h"

namespace {

using aaf::ClassId;
using aaf::CompoundFileWriter;

// The multiples of 7 repeat every 256 bytes, so sectors in the wrong order would look alike. The i
// / 251 term breaks that: with seed 1, byte 0 is 1 but byte 256 is 2.
std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return v;
}

// Owns one reference to the raw input and one to the compound view on it. Children taken from
// root() are not owned here, and the caller must unref them.
class GsfFile {
public:
    explicit GsfFile(const std::string& path)
    {
        GError* err = nullptr;
        input_ = gsf_input_stdio_new(path.c_str(), &err);
        // A failed open leaves both members null, so root() returns null and the tests check for
        // that first.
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

// Reads the rest of the stream in one call, so it expects a freshly opened input. An empty stream
// skips the read, and the caller keeps the reference.
std::vector<uint8_t> readAll(GsfInput* in)
{
    std::vector<uint8_t> data(static_cast<size_t>(gsf_input_size(in)));
    if (!data.empty()) gsf_input_read(in, data.size(), data.data());
    return data;
}

// In the test's own working folder, named per process: other builds running the same
// test at the same time do not share the file.
std::string tempPath(const char* name)
{
    return (std::filesystem::current_path() / (std::to_string(::getpid()) + "_" + name)).string();
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    // Little-endian. Each byte is widened to unsigned before the shift, as a value above 0x7F
    // moved by 24 would not fit a signed int.
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The directory entries of a serialized file, read through its FAT.
struct DirEntry {
    std::u16string name;
    // Type 1 is a storage, 2 a stream and 5 the root. Colour 0 is red and 1 is black.
    uint8_t type, colour;
    // Indices into the directory, with 0xFFFFFFFF for none. Left and right link siblings, while
    // child points to the root of the tree of a storage's own entries.
    uint32_t left, right, child;
};

std::vector<DirEntry> directoryOf(const std::vector<uint8_t>& file)
{
    // The header stores the sector size as a power of two, so 9 means 512 bytes and 12 means 4096.
    const size_t sector = size_t{1} << (file[0x1E] | file[0x1F] << 8);
    std::vector<uint32_t> fat;
    // The header has room for 109 FAT sector numbers. Files that need more are outside what this
    // helper reads.
    for (uint32_t k = 0; k < get32(file, 0x2C) && k < 109; ++k) {
        // Sector 0 begins after the header, which takes up one sector's space, hence the + 1.
        const size_t at = (get32(file, 0x4C + 4 * k) + 1) * sector;
        for (size_t e = 0; e < sector / 4; ++e) fat.push_back(get32(file, at + 4 * e));
    }
    std::vector<DirEntry> out;
    // Follows the directory's chain through the FAT. The end marker is a value far beyond the
    // table, so the bound check also ends the loop.
    for (uint32_t s = get32(file, 0x30); s < fat.size(); s = fat[s]) {
        for (size_t e = 0; e < sector / 128; ++e) {
            const size_t at = (s + 1) * sector + e * 128;
            DirEntry d{};
            // The length is in bytes and includes the closing zero. For "big" it is 8, and the
            // loop takes the units at 0, 2 and 4.
            const size_t bytes = file[at + 0x40] | file[at + 0x41] << 8;
            for (size_t c = 0; c + 2 < bytes; c += 2) d.name.push_back(static_cast<char16_t>(file[at + c] | file[at + c + 1] << 8));
            d.type = file[at + 0x42];
            d.colour = file[at + 0x43];
            d.left = get32(file, at + 0x44);
            d.right = get32(file, at + 0x48);
            d.child = get32(file, at + 0x4C);
            // Unused entries are kept too, because the links are positions in this list.
            out.push_back(d);
        }
    }
    return out;
}

// Checks one sibling tree as a red-black search tree; its black height, or -1.
int blackHeight(const std::vector<DirEntry>& dir, uint32_t node, std::vector<std::u16string>& inOrder)
{
    if (node == 0xFFFFFFFF) return 0;
    const DirEntry& d = dir.at(node);
    for (uint32_t c : {d.left, d.right})
        if (d.colour == 0 && c != 0xFFFFFFFF && dir.at(c).colour == 0) return -1;  // red under red
    // Left subtree, node, right subtree: this order makes the names come out sorted if the search
    // tree is right.
    const int l = blackHeight(dir, d.left, inOrder);
    inOrder.push_back(d.name);
    const int r = blackHeight(dir, d.right, inOrder);
    if (l < 0 || r < 0 || l != r) return -1;
    // Only black nodes count. A black root with two red leaves gives 0 on both sides and 1 in all.
    return l + (d.colour == 1 ? 1 : 0);
}

// A shorter name comes first whatever its letters, so "b" precedes "aa". Names that differ only in
// case are equal in this order, which is also what makes them duplicates.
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
    // Differs from rootId in a single byte, so swapping the two ids would be noticed.
    const ClassId childId{0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, 0x30, 0x00, 0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01};

    CompoundFileWriter w;
    w.setClassId(w.root(), rootId);
    w.addStream(w.root(), u"properties", pattern(100, 1));       // mini stream
    w.addStream(w.root(), u"big", pattern(10000, 2));            // own sectors
    w.addStream(w.root(), u"empty", {});
    const auto header = w.addStorage(w.root(), u"Header-2", childId);
    w.addStream(header, u"properties", pattern(4095, 3));        // largest mini stream
    w.addStream(header, u"exact", pattern(4096, 4));             // smallest sector stream
    // The letter repeats after 26, so the number of x's keeps names unique: i = 13 gives
    // "Mobs{nx}" and i = 39 gives "Mobs{nxx}".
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
    // A stream without data must still have a directory entry, so it is found and reports size 0.
    EXPECT_EQ(gsf_input_size(empty), 0);
    g_object_unref(empty);

    auto* hdr = GSF_INFILE(gsf_infile_child_by_name(f.root(), "Header-2"));
    ASSERT_NE(hdr, nullptr);
    ASSERT_TRUE(gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(hdr), clsid));
    EXPECT_EQ(0, std::memcmp(clsid, childId.data(), 16));
    // The two streams plus the 40 storages.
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
    // For i = 39 the size is 20 + 39 = 59 and the seed is 39.
    EXPECT_EQ(readAll(mp), pattern(59, 39));
    g_object_unref(mp);
    g_object_unref(mob);
    g_object_unref(hdr);
    std::remove(path.c_str());
}

TEST(CompoundFile, SiblingsFormRedBlackSearchTrees)
{
    CompoundFileWriter w;
    // Covers small trees one by one and sizes around 8, 16 and 32, where a balanced tree fills a
    // level or starts a new one.
    const std::vector<int> counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 40, 100};
    for (int n : counts) {
        const std::string label = "S" + std::to_string(n);
        const auto storage = w.addStorage(w.root(), std::u16string(label.begin(), label.end()));
        for (int i = 0; i < n; ++i) {
            // 101 is prime, so i * 37 modulo 101 gives no repeats for up to 100 names. They arrive
            // unsorted (0, 37, 74, 10), which makes the writer do the ordering.
            const std::string name = "e" + std::to_string((i * 37) % 101);
            w.addStream(storage, std::u16string(name.begin(), name.end()), {1});
        }
    }
    const auto dir = directoryOf(w.serialize());
    ASSERT_GT(dir.size(), 1u);
    size_t storages = 0;
    for (const DirEntry& d : dir) {
        // Leaves out streams, unused entries and storages without children, as none of them has a
        // tree to check.
        if ((d.type != 1 && d.type != 5) || d.child == 0xFFFFFFFF) continue;
        ++storages;
        EXPECT_EQ(dir.at(d.child).colour, 1) << "the root of a sibling tree is black";
        std::vector<std::u16string> names;
        // At least 1, since the root of the tree is black. A red node under a red one or unequal
        // heights give -1.
        EXPECT_GE(blackHeight(dir, d.child, names), 1) << "storage with " << names.size() << " children";
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), aaf::compoundNameLess));
    }
    // One tree per storage, plus the root entry's own tree that holds those storages.
    EXPECT_EQ(storages, counts.size() + 1);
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
    // The seed differs per stream, so data taken from a neighbouring stream would not match.
    EXPECT_EQ(readAll(s3), pattern(4 << 20, 3));
    g_object_unref(s3);
    std::remove(path.c_str());
}

TEST(CompoundFile, RejectsBadNamesAndUnwritablePaths)
{
    CompoundFileWriter w;
    w.addStream(w.root(), u"properties", {1});
    // Names are compared without regard to case, so this is a second "properties" in the same
    // storage.
    EXPECT_THROW(w.addStream(w.root(), u"PROPERTIES", {1}), std::invalid_argument);
    // A directory entry holds 32 UTF-16 units including the closing zero, which leaves 31 for the
    // name.
    EXPECT_THROW(w.addStorage(w.root(), std::u16string(32, u'a')), std::invalid_argument);
    EXPECT_THROW(w.addStorage(w.root(), u"a/b"), std::invalid_argument);
    // No storage has the id 99, as only the root and one stream exist.
    EXPECT_THROW(w.addStorage(99, u"x"), std::invalid_argument);
    std::string error;
    // Bad arguments throw, but a failed write is reported by the return value and the error text.
    EXPECT_FALSE(w.save("/nonexistent-folder/x.aaf", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
