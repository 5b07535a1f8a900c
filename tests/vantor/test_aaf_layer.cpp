// Our AAF layer on its own: identifiers, stored names, the meta dictionary it writes,
// and the checks that keep a broken object tree from reaching the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "aaf_fixtures.h"
#include "aaf_reader.h"
#include "aafwriter/aaf_model.h"
#include "aafwriter/aaf_object_model.h"
#include "aafwriter/aaf_stored_format.h"

namespace {

using namespace aaf;
namespace fs = std::filesystem;

// Makes a class identifier by setting byte 7, the high byte of the little-endian Data3. cls(0x36)
// thus reads "0d010101-0101-3600-060e-2b3402060101" as text.
Auid cls(uint8_t xx)
{
    Auid id = Auid::parse("0d010101-0101-0000-060e-2b3402060101");
    id.bytes[7] = xx;
    return id;
}

// A new file with the two handles needed to build objects in it. If opening failed, file is null
// and the handles stay unset, so tests assert on file first.
struct OpenFile {
    std::unique_ptr<File> file;
    Header header;
    Dictionary dictionary;
    std::string path;
};

// Opens a new AAF file in a scratch folder of the same name. It returns a value, which rules out
// the fatal ASSERT macros here; a failure is recorded and the caller has to stop on the null file.
OpenFile openFile(const std::string& name)
{
    OpenFile f;
    f.path = aaf_test::scratchFolder(name) + "/" + name + ".aaf";
    EXPECT_EQ(File::openNewModify(f.path, {u"Co", u"Prod", u"1", {}, {}, {}}, f.file), 0);
    if (f.file) {
        f.file->getHeader(f.header);
        f.file->getDictionary(f.dictionary);
    }
    return f;
}

// Braces and capitals are accepted on input, and the text comes back in lower case without braces.
TEST(AafLayer, AuidTextAndStoredOrder)
{
    const Auid id = Auid::parse("{0D010101-0101-2F00-060E-2B3402060101}");
    EXPECT_EQ(id.toString(), "0d010101-0101-2f00-060e-2b3402060101");
    // Data1..Data3 little-endian, Data4 as written.
    EXPECT_EQ(id.bytes[0], 0x01);
    EXPECT_EQ(id.bytes[3], 0x0D);
    // Data3 is 0x2F00, stored low byte first: 00 in byte 6 and 2F in byte 7, the byte that cls()
    // varies.
    EXPECT_EQ(id.bytes[6], 0x00);
    EXPECT_EQ(id.bytes[7], 0x2F);
    EXPECT_EQ(id.bytes[8], 0x06);
    // An identifier cut short raises instead of giving a partly filled value.
    EXPECT_THROW(Auid::parse("0d010101-0101-2f00-060e"), std::invalid_argument);
}

// The first 50 characters, "urn:smpte:umid:" (15) and four dotted groups (35), are the same for
// each identifier. The set reaches 100 entries only if the rest differs every time.
TEST(AafLayer, MobIDsAreUmidsWithFreshMaterial)
{
    std::set<MobID> seen;
    for (int i = 0; i < 100; ++i) {
        const MobID id = MobID::generate();
        EXPECT_EQ(id.toString().substr(0, 50), "urn:smpte:umid:060a2b34.01010101.01010f20.13000000");
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

// A stored name is the property name, a dash and the pid in hex, limited to 31 characters with 10
// kept free for collections. "IdentificationList-3b06" has 23, and 33 with the reserve, so the
// name shrinks to its first 8 and last 7 characters around a dash: 21 + 10 = 31.
// "EssenceDescription-4701" is no collection and stays whole.
TEST(AafLayer, StoredNamesFitTheCompoundFileLimits)
{
    const struct {
        const char* name;
        uint16_t pid;
        bool collection;
        const char16_t* stored;
    } rows[] = {
        {"Header", 2, false, u"Header-2"},
        {"ClassDefinitions", 3, true, u"ClassDefinitions-3"},
        {"IdentificationList", 0x3b06, true, u"Identifi-ionList-3b06"},
        {"ContainerDefinitions", 0x2608, true, u"Containe-nitions-2608"},
        {"DataDefinitions", 0x2605, true, u"DataDefinitions-2605"},
        {"EssenceDescription", 0x4701, false, u"EssenceDescription-4701"},
    };
    for (const auto& r : rows) {
        const auto stored = stored::propertyStorageName(r.name, r.pid, r.collection);
        EXPECT_EQ(stored, r.stored) << r.name;
        EXPECT_LE(stored.size() + (r.collection ? 10 : 0), 31u);
    }
}

TEST(AafLayer, ResultCodesHaveTexts)
{
    for (Result code : {result::kSuccess, result::kNotOpen, result::kRequiredPropertyMissing, result::kDuplicateKey}) {
        uint32_t bytes = 0;
        ASSERT_EQ(resultToTextBufLen(code, bytes), 0);
        // The length is given in bytes and a UTF-16 unit takes two, hence the halving; the
        // terminating NUL is looked for below.
        std::u16string text(bytes / 2, u'\0');
        ASSERT_EQ(resultToText(code, text.data(), bytes), 0);
        EXPECT_GT(text.find(u'\0'), 3u);
    }
    uint32_t bytes = 0;
    // A code without a text yields a negative result, so callers have to check it before sizing a
    // buffer.
    EXPECT_LT(resultToTextBufLen(-12345, bytes), 0);
}

TEST(AafLayer, MetaDictionaryDescribesEveryStoredObject)
{
    OpenFile f = openFile("metadict");
    ASSERT_TRUE(f.file);
    MasterMob mob;
    ASSERT_EQ(f.dictionary.createInstance(cls(0x36), mob), 0);
    ASSERT_EQ(mob.setName(u"M"), 0);
    ASSERT_EQ(f.header.addMob(mob), 0);
    ASSERT_EQ(f.file->save(), 0);
    // The file is closed before the reader opens it, so the checks below work on what reached the
    // disk and not on live objects.
    ASSERT_EQ(f.file->close(), 0);

    std::string error;
    auto file = aaf_test::AafFile::open(f.path, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->problems().empty()) << file->problems().front();
    // Every built-in class and type is defined in the file, by name and identifier.
    const auto& md = file->metaDictionary();
    // Compared by identifier in text form; the name is used just to label a failure.
    std::set<std::string> classes, types;
    for (const auto* c : md.children("ClassDefinitions")) classes.insert(c->auid("Identification"));
    for (const auto* t : md.children("TypeDefinitions")) types.insert(t->auid("Identification"));
    for (const auto& c : model::ObjectModel::instance().classes()) EXPECT_TRUE(classes.count(c.id.toString())) << c.name;
    for (const auto& t : model::ObjectModel::instance().types()) EXPECT_TRUE(types.count(t.id.toString())) << t.name;
    const auto& header = file->header();
    EXPECT_EQ(header.u16("ByteOrder"), 0x4949);
    EXPECT_EQ(header.u32("ObjectModelVersion"), 1u);
    ASSERT_EQ(file->mobs().size(), 1u);
    EXPECT_TRUE(file->isA(*file->mobs()[0], "Mob"));
    // The test sets neither time stamp, so both must have been filled in by the layer.
    EXPECT_TRUE(file->mobs()[0]->has("CreationTime"));
    EXPECT_TRUE(file->mobs()[0]->has("LastModified"));
}

// The fault sits deep in the tree: mob, descriptor, locator. Attaching each object succeeds,
// because completeness is checked when saving and not while the tree is being built.
TEST(AafLayer, IncompleteObjectsNeverReachTheDisk)
{
    OpenFile f = openFile("incomplete");
    ASSERT_TRUE(f.file);
    SourceMob mob;
    ASSERT_EQ(f.dictionary.createInstance(cls(0x37), mob), 0);
    EssenceDescriptor tape;
    ASSERT_EQ(f.dictionary.createInstance(cls(0x2E), tape), 0);
    Locator locator;
    ASSERT_EQ(f.dictionary.createInstance(cls(0x32), locator), 0);
    ASSERT_EQ(tape.appendLocator(locator), 0);  // a network locator without its URL
    ASSERT_EQ(mob.setEssenceDescriptor(tape), 0);
    ASSERT_EQ(f.header.addMob(mob), 0);
    EXPECT_EQ(f.file->save(), result::kRequiredPropertyMissing);
    // Closing after a refused save still succeeds, and the scratch folder must hold no target and
    // no temporary file.
    EXPECT_EQ(f.file->close(), 0);
    EXPECT_TRUE(fs::is_empty(fs::path(f.path).parent_path()));
}

TEST(AafLayer, ObjectRulesAreChecked)
{
    OpenFile f = openFile("rules");
    OpenFile other = openFile("rules_other");
    ASSERT_TRUE(f.file && other.file);

    CompositionMob comp;
    ASSERT_EQ(f.dictionary.createInstance(cls(0x35), comp), 0);
    // An abstract class, and a class that is not what the handle holds.
    Mob abstractMob;
    EXPECT_EQ(f.dictionary.createInstance(cls(0x34) /* Mob */, abstractMob), result::kAbstractClass);
    // The identifier names a Filler but the handle is a Sequence, so creation is refused.
    Sequence notASequence;
    EXPECT_EQ(f.dictionary.createInstance(cls(0x09) /* Filler */, notASequence), result::kWrongClass);

    DataDef picture, foreignPicture;
    ASSERT_EQ(f.dictionary.lookupDataDef(Auid::parse("01030202-0100-0000-060e-2b3404010101"), picture), 0);
    // The same definition looked up in a second file. Its identifier is equal, but the object
    // belongs to the other file and must not be linked into this one.
    ASSERT_EQ(other.dictionary.lookupDataDef(Auid::parse("01030202-0100-0000-060e-2b3404010101"), foreignPicture), 0);
    DataDef unknown;
    EXPECT_EQ(f.dictionary.lookupDataDef(Auid::parse("01030202-0900-0000-060e-2b3404010101"), unknown),
              result::kNoSuchDefinition);

    Sequence seq;
    ASSERT_EQ(f.dictionary.createInstance(cls(0x0F), seq), 0);
    EXPECT_EQ(seq.initialize(foreignPicture), result::kForeignObject);
    // The refused foreign definition left the sequence usable, so it can still be initialised with
    // its own file's definition.
    ASSERT_EQ(seq.initialize(picture), 0);
    TimelineMobSlot slot;
    ASSERT_EQ(comp.appendNewTimelineSlot({25, 1}, seq, 2, u"", 0, slot), 0);
    Sequence seq2;
    ASSERT_EQ(f.dictionary.createInstance(cls(0x0F), seq2), 0);
    ASSERT_EQ(seq2.initialize(picture), 0);
    TimelineMobSlot again;
    // Slot ID 2 is taken by the call above. The next line uses the free ID 3, so that the zero
    // edit rate is the cause of its refusal.
    EXPECT_EQ(comp.appendNewTimelineSlot({25, 1}, seq2, 2, u"", 0, again), result::kDuplicateKey);
    EXPECT_EQ(comp.appendNewTimelineSlot({0, 1}, seq2, 3, u"", 0, again), result::kBadParameter);

    // Components add up into the sequence's length.
    Filler a, b;
    ASSERT_EQ(f.dictionary.createInstance(cls(0x09), a), 0);
    ASSERT_EQ(f.dictionary.createInstance(cls(0x09), b), 0);
    for (Filler* filler : {&a, &b}) {
        ASSERT_EQ(filler->setDataDef(picture), 0);
        ASSERT_EQ(filler->setLength(40), 0);
        // The sequence already sits in a slot when the fillers arrive, and its length still has to
        // grow with them: 40 + 40 gives the 80 read back below.
        ASSERT_EQ(seq.appendComponent(*filler), 0);
    }
    EXPECT_EQ(seq.appendComponent(a), result::kAlreadyAttached);
    // Length is a 64-bit signed property, so writing it as an unsigned 32-bit value is refused,
    // not converted.
    EXPECT_EQ(a.setUInt32("Length", 3), result::kTypeMismatch);
    EXPECT_EQ(a.setUInt32("NoSuchThing", 3), result::kNoSuchProperty);
    EXPECT_EQ(a.setLength(-1), result::kBadParameter);

    ASSERT_EQ(f.header.addMob(comp), 0);
    EXPECT_EQ(f.header.addMob(comp), result::kAlreadyAttached);
    ASSERT_EQ(f.file->save(), 0);
    ASSERT_EQ(f.file->close(), 0);
    // Closed without a save; this file merely supplied the foreign definition.
    other.file->close();

    std::string error;
    auto file = aaf_test::AafFile::open(f.path, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->problems().empty());
    const auto* stored = file->mobs()[0]->children("Slots")[0]->child("Segment");
    EXPECT_EQ(stored->i64("Length"), 80);
    EXPECT_EQ(stored->children("Components").size(), 2u);
}

}  // namespace
