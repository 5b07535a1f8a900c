// Built-in definitions of the AAF object model that our files use: the classes, their
// properties and the property types, as the AAF object model defines them.
// Each file carries these definitions in its meta dictionary.

#include "aafwriter/aaf_object_model.h"

#include <iterator>

namespace aaf::model {
namespace {

// clang-format off
const PropertySpec kInterchangeObjectProperties[] = {
    {"ObjClass", "06010104-0101-0000-060e-2b3401010102", 0x0101, "05010100-0000-0000-060e-2b3401040101", false, false},
    {"Generation", "05200701-0800-0000-060e-2b3401010102", 0x0102, "01030100-0000-0000-060e-2b3401040101", true, false},
};
// ClassDefinition, PropertyDefinition and all the TypeDefinition classes inherit these rows.
// Identification carries the unique flag, so `uniqueProperty` on TypeDefinitionInteger finds no
// flag there or in TypeDefinition and ends here with pid 0x0005.
const PropertySpec kMetaDefinitionProperties[] = {
    {"Identification", "06010107-1300-0000-060e-2b3401010102", 0x0005, "01030100-0000-0000-060e-2b3401040101", false, true},
    {"Name", "03020401-0201-0000-060e-2b3401010102", 0x0006, "01100200-0000-0000-060e-2b3401040101", false, false},
    {"Description", "06010107-1401-0000-060e-2b3401010102", 0x0007, "01100200-0000-0000-060e-2b3401040101", true, false},
};
// ParentClass is required even for a root class, which fits the class table, where a root names
// itself as parent. Properties is optional because some classes, such as Filler, add none of their
// own. The set owns its property definitions, while the parent is only pointed at.
const PropertySpec kClassDefinitionProperties[] = {
    {"ParentClass", "06010107-0100-0000-060e-2b3401010102", 0x0008, "05010100-0000-0000-060e-2b3401040101", false, false},
    {"Properties", "06010107-0200-0000-060e-2b3401010102", 0x0009, "05050b00-0000-0000-060e-2b3401040101", true, false},
    {"IsConcrete", "06010107-0300-0000-060e-2b3401010102", 0x000a, "01040100-0000-0000-060e-2b3401040101", false, false},
};
// Type is stored as a plain AUID here, not as a weak reference, unlike the Type property of
// ParameterDefinition. LocalIdentification is an unsigned 16-bit integer, the same width as the
// pid column. IsOptional must be written for each property, whereas IsUniqueIdentifier may be left
// out.
const PropertySpec kPropertyDefinitionProperties[] = {
    {"Type", "06010107-0400-0000-060e-2b3401010102", 0x000b, "01030100-0000-0000-060e-2b3401040101", false, false},
    {"IsOptional", "03010202-0100-0000-060e-2b3401010102", 0x000c, "01040100-0000-0000-060e-2b3401040101", false, false},
    {"LocalIdentification", "06010107-0500-0000-060e-2b3401010102", 0x000d, "01010200-0000-0000-060e-2b3401040101", false, false},
    {"IsUniqueIdentifier", "06010107-0600-0000-060e-2b3401010102", 0x000e, "01040100-0000-0000-060e-2b3401040101", true, false},
};
// Content and Dictionary each own a single object, and IdentificationList is a vector, so the
// order of its entries is kept. The first six rows are required and the last four optional. The
// identifier of the Dictionary row is also the second step of every weak-reference path that
// starts at the header, so the two must change together. Pid 0x3b08 is not used.
const PropertySpec kHeaderProperties[] = {
    {"ByteOrder", "03010201-0200-0000-060e-2b3401010101", 0x3b01, "01010600-0000-0000-060e-2b3401040101", false, false},
    {"LastModified", "07020110-0204-0000-060e-2b3401010102", 0x3b02, "03010700-0000-0000-060e-2b3401040101", false, false},
    {"Content", "06010104-0201-0000-060e-2b3401010102", 0x3b03, "05020100-0000-0000-060e-2b3401040101", false, false},
    {"Dictionary", "06010104-0202-0000-060e-2b3401010102", 0x3b04, "05020200-0000-0000-060e-2b3401040101", false, false},
    {"Version", "03010201-0500-0000-060e-2b3401010102", 0x3b05, "03010300-0000-0000-060e-2b3401040101", false, false},
    {"IdentificationList", "06010104-0604-0000-060e-2b3401010102", 0x3b06, "05060300-0000-0000-060e-2b3401040101", false, false},
    {"ObjectModelVersion", "03010201-0400-0000-060e-2b3401010102", 0x3b07, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"OperationalPattern", "01020203-0000-0000-060e-2b3401010105", 0x3b09, "01030100-0000-0000-060e-2b3401040101", true, false},
    {"EssenceContainers", "01020210-0201-0000-060e-2b3401010105", 0x3b0a, "04030100-0000-0000-060e-2b3401040101", true, false},
    {"DescriptiveSchemes", "01020210-0202-0000-060e-2b3401010105", 0x3b0b, "04030100-0000-0000-060e-2b3401040101", true, false},
};
// Mobs is a set of strong references: the content storage owns the mobs, and each is told apart by
// the property flagged unique in its class, which for every kind of mob is MobID. Mobs must be
// present, while EssenceData may be left out of a file that embeds no essence.
const PropertySpec kContentStorageProperties[] = {
    {"Mobs", "06010104-0501-0000-060e-2b3401010102", 0x1901, "05050700-0000-0000-060e-2b3401040101", false, false},
    {"EssenceData", "06010104-0502-0000-060e-2b3401010102", 0x1902, "05050500-0000-0000-060e-2b3401040101", true, false},
};
// CompositionMob, MasterMob and SourceMob inherit these rows, so the unique MobID is found from
// any of them by walking up one class. Its type is the 32-byte MobIDType record. Slots is a vector
// and keeps its order. Besides MobID and Slots, both time stamps are required. UserComments and
// Attributes share one type, a vector of tagged values, and differ only by identifier and pid.
const PropertySpec kMobProperties[] = {
    {"MobID", "01011510-0000-0000-060e-2b3401010101", 0x4401, "01030200-0000-0000-060e-2b3401040101", false, true},
    {"Name", "01030302-0100-0000-060e-2b3401010101", 0x4402, "01100200-0000-0000-060e-2b3401040101", true, false},
    {"Slots", "06010104-0605-0000-060e-2b3401010102", 0x4403, "05060500-0000-0000-060e-2b3401040101", false, false},
    {"LastModified", "07020110-0205-0000-060e-2b3401010102", 0x4404, "03010700-0000-0000-060e-2b3401040101", false, false},
    {"CreationTime", "07020110-0103-0000-060e-2b3401010102", 0x4405, "03010700-0000-0000-060e-2b3401040101", false, false},
    {"UserComments", "03020102-0c00-0000-060e-2b3401010102", 0x4406, "05060800-0000-0000-060e-2b3401040101", true, false},
    {"KLVData", "03010210-0300-0000-060e-2b3401010102", 0x4407, "05060900-0000-0000-060e-2b3401040101", true, false},
    {"UsageCode", "05010108-0000-0000-060e-2b3401010107", 0x4408, "02020104-0000-0000-060e-2b3401040101", true, false},
    {"Attributes", "03010210-0700-0000-060e-2b3401010107", 0x4409, "05060800-0000-0000-060e-2b3401040101", true, false},
};
// Value is of the indirect kind, which has no fixed size, so `storedSize` gives 0 for it. No row
// here is flagged unique, and tagged values are accordingly held in vectors, not in sets. Pid
// 0x5002 is not used.
const PropertySpec kTaggedValueProperties[] = {
    {"Name", "03020102-0901-0000-060e-2b3401010102", 0x5001, "01100200-0000-0000-060e-2b3401040101", false, false},
    {"Value", "03020102-0a01-0000-060e-2b3401010102", 0x5003, "04100300-0000-0000-060e-2b3401040101", false, false},
};
// SlotID has the same unsigned 32-bit type as SourceMobSlotID in SourceReference, which names a
// slot by this number. It is not flagged unique, since slot numbers only tell slots apart within
// one mob, and slots live in a vector. Segment is a required strong reference, so a slot owns
// exactly one segment. SlotName and PhysicalTrackNumber may be absent.
const PropertySpec kMobSlotProperties[] = {
    {"SlotID", "01070101-0000-0000-060e-2b3401010102", 0x4801, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"SlotName", "01070102-0100-0000-060e-2b3401010102", 0x4802, "01100200-0000-0000-060e-2b3401040101", true, false},
    {"Segment", "06010104-0204-0000-060e-2b3401010102", 0x4803, "05020600-0000-0000-060e-2b3401040101", false, false},
    {"PhysicalTrackNumber", "01040103-0000-0000-060e-2b3401010102", 0x4804, "01010300-0000-0000-060e-2b3401040101", true, false},
};
// These rows reach Sequence, SourceClip, Filler and Timecode through Segment. DataDefinition is a
// required weak reference, so many components can point at one definition in the dictionary.
// Length is optional and typed aafLengthType, a rename of aafInt64, so it takes 8 bytes and is
// signed.
const PropertySpec kComponentProperties[] = {
    {"DataDefinition", "04070100-0000-0000-060e-2b3401010102", 0x0201, "05010300-0000-0000-060e-2b3401040101", false, false},
    {"Length", "07020201-0103-0000-060e-2b3401010102", 0x0202, "01012002-0000-0000-060e-2b3401040101", true, false},
    {"KLVData", "03010210-0400-0000-060e-2b3401010102", 0x0203, "05060900-0000-0000-060e-2b3401040101", true, false},
    {"UserComments", "03020102-1600-0000-060e-2b3401010107", 0x0204, "05060800-0000-0000-060e-2b3401040101", true, false},
    {"Attributes", "03010210-0800-0000-060e-2b3401010107", 0x0205, "05060800-0000-0000-060e-2b3401040101", true, false},
};
// The unique Identification is the key of the definition sets in the dictionary. MetaDefinition
// has a property of the same name with pid 0x0005, but its identifier differs from this one with
// pid 0x1b01. The two classes stand under separate roots, so a lookup by name from a given class
// can meet only one of them.
const PropertySpec kDefinitionObjectProperties[] = {
    {"Identification", "01011503-0000-0000-060e-2b3401010102", 0x1b01, "01030100-0000-0000-060e-2b3401040101", false, true},
    {"Name", "01070102-0301-0000-060e-2b3401010102", 0x1b02, "01100200-0000-0000-060e-2b3401040101", false, false},
    {"Description", "03020301-0201-0000-060e-2b3401010102", 0x1b03, "01100200-0000-0000-060e-2b3401040101", true, false},
};
// The value is opaque data with no fixed size. The class has no unique property, and the KLVData
// properties of mobs and components hold its objects in a vector.
const PropertySpec kKLVDataProperties[] = {
    {"Value", "03010210-0200-0000-060e-2b3401010102", 0x5101, "04100400-0000-0000-060e-2b3401040101", false, false},
};
// MobID has the same type as the one in Mob but is a property of its own, with pid 0x2701 instead
// of 0x4401. It is flagged unique, so a set holds at most one EssenceData per mob. Data and
// SampleIndex are streams, for which `storedSize` gives 0. The pid of SampleIndex lies outside the
// range of its neighbours.
const PropertySpec kEssenceDataProperties[] = {
    {"MobID", "06010106-0100-0000-060e-2b3401010102", 0x2701, "01030200-0000-0000-060e-2b3401040101", false, true},
    {"Data", "04070200-0000-0000-060e-2b3401010102", 0x2702, "04100200-0000-0000-060e-2b3401040101", false, false},
    {"SampleIndex", "06010102-0100-0000-060e-2b3401010102", 0x2b01, "04100200-0000-0000-060e-2b3401040101", true, false},
};
// Each row is an optional set that owns the definitions of one class, so a set nothing uses can be
// left out. The identifiers for operation, parameter, data, codec and container definitions also
// end the weak-reference paths further down. If one of them changed here alone, its path would
// name a property that does not exist. Pids start at 0x2603.
const PropertySpec kDictionaryProperties[] = {
    {"OperationDefinitions", "06010104-0503-0000-060e-2b3401010102", 0x2603, "05050800-0000-0000-060e-2b3401040101", true, false},
    {"ParameterDefinitions", "06010104-0504-0000-060e-2b3401010102", 0x2604, "05050900-0000-0000-060e-2b3401040101", true, false},
    {"DataDefinitions", "06010104-0505-0000-060e-2b3401010102", 0x2605, "05050400-0000-0000-060e-2b3401040101", true, false},
    {"PluginDefinitions", "06010104-0506-0000-060e-2b3401010102", 0x2606, "05050a00-0000-0000-060e-2b3401040101", true, false},
    {"CodecDefinitions", "06010104-0507-0000-060e-2b3401010102", 0x2607, "05050200-0000-0000-060e-2b3401040101", true, false},
    {"ContainerDefinitions", "06010104-0508-0000-060e-2b3401010102", 0x2608, "05050300-0000-0000-060e-2b3401040101", true, false},
    {"InterpolationDefinitions", "06010104-0509-0000-060e-2b3401010102", 0x2609, "05050600-0000-0000-060e-2b3401040101", true, false},
    {"KLVDataDefinitions", "06010104-050a-0000-060e-2b3401010107", 0x260a, "05050d00-0000-0000-060e-2b3401040101", true, false},
    {"TaggedValueDefinitions", "06010104-050b-0000-060e-2b3401010107", 0x260b, "05050e00-0000-0000-060e-2b3401040101", true, false},
};
// DegradeTo is a weak vector, so the order of the alternatives is kept, while ParametersDefined is
// a weak set without order. Both point at definitions that the dictionary owns. DataDefinition and
// NumberInputs are required. The DataDefinition property of Component is a separate one with pid
// 0x0201. Pids 0x1e04 and 0x1e05 are not used.
const PropertySpec kOperationDefinitionProperties[] = {
    {"DataDefinition", "05300509-0000-0000-060e-2b3401010102", 0x1e01, "05010300-0000-0000-060e-2b3401040101", false, false},
    {"IsTimeWarp", "05300503-0000-0000-060e-2b3401010101", 0x1e02, "01040100-0000-0000-060e-2b3401040101", true, false},
    {"DegradeTo", "06010104-0401-0000-060e-2b3401010102", 0x1e03, "05040100-0000-0000-060e-2b3401040101", true, false},
    {"OperationCategory", "0530050a-0000-0000-060e-2b3401010102", 0x1e06, "02020101-0000-0000-060e-2b3401040101", true, false},
    {"NumberInputs", "05300504-0000-0000-060e-2b3401010101", 0x1e07, "01010700-0000-0000-060e-2b3401040101", false, false},
    {"Bypass", "05300505-0000-0000-060e-2b3401010101", 0x1e08, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"ParametersDefined", "06010104-0302-0000-060e-2b3401010102", 0x1e09, "05030e00-0000-0000-060e-2b3401040101", true, false},
};
// Type is a weak reference to a type definition, so its path leads into the meta dictionary
// although the parameter definition itself is kept in the ordinary dictionary. DisplayUnits is
// free text and may be absent. Pid 0x1f02 is not used.
const PropertySpec kParameterDefinitionProperties[] = {
    {"Type", "06010104-0106-0000-060e-2b3401010102", 0x1f01, "05010900-0000-0000-060e-2b3401040101", false, false},
    {"DisplayUnits", "0530050b-0100-0000-060e-2b3401010102", 0x1f03, "01100200-0000-0000-060e-2b3401040101", true, false},
};
// Only PluginCategory and VersionNumber are required. Platform, Engine and PluginAPI are AUIDs,
// and each is followed by a lowest and a highest version. Those bounds use VersionType, a pair of
// signed bytes, and not the longer ProductVersion record. ManufacturerInfo owns one network
// locator, whereas Locators is a vector that accepts any kind of locator. The pids run without a
// gap from 0x2203 to 0x2216.
const PropertySpec kPluginDefinitionProperties[] = {
    {"PluginCategory", "05200901-0000-0000-060e-2b3401010102", 0x2203, "02020103-0000-0000-060e-2b3401040101", false, false},
    {"VersionNumber", "03030301-0300-0000-060e-2b3401010102", 0x2204, "03010300-0000-0000-060e-2b3401040101", false, false},
    {"VersionString", "03030301-0201-0000-060e-2b3401010102", 0x2205, "01100200-0000-0000-060e-2b3401040101", true, false},
    {"Manufacturer", "010a0101-0101-0000-060e-2b3401010102", 0x2206, "01100200-0000-0000-060e-2b3401040101", true, false},
    {"ManufacturerInfo", "06010104-020b-0000-060e-2b3401010102", 0x2207, "05020400-0000-0000-060e-2b3401040101", true, false},
    {"ManufacturerID", "010a0101-0300-0000-060e-2b3401010102", 0x2208, "01030100-0000-0000-060e-2b3401040101", true, false},
    {"Platform", "05200902-0000-0000-060e-2b3401010102", 0x2209, "01030100-0000-0000-060e-2b3401040101", true, false},
    {"MinPlatformVersion", "05200903-0000-0000-060e-2b3401010102", 0x220a, "03010300-0000-0000-060e-2b3401040101", true, false},
    {"MaxPlatformVersion", "05200904-0000-0000-060e-2b3401010102", 0x220b, "03010300-0000-0000-060e-2b3401040101", true, false},
    {"Engine", "05200905-0000-0000-060e-2b3401010102", 0x220c, "01030100-0000-0000-060e-2b3401040101", true, false},
    {"MinEngineVersion", "05200906-0000-0000-060e-2b3401010102", 0x220d, "03010300-0000-0000-060e-2b3401040101", true, false},
    {"MaxEngineVersion", "05200907-0000-0000-060e-2b3401010102", 0x220e, "03010300-0000-0000-060e-2b3401040101", true, false},
    {"PluginAPI", "05200908-0000-0000-060e-2b3401010102", 0x220f, "01030100-0000-0000-060e-2b3401040101", true, false},
    {"MinPluginAPI", "05200909-0000-0000-060e-2b3401010102", 0x2210, "03010300-0000-0000-060e-2b3401040101", true, false},
    {"MaxPluginAPI", "0520090a-0000-0000-060e-2b3401010102", 0x2211, "03010300-0000-0000-060e-2b3401040101", true, false},
    {"SoftwareOnly", "0520090b-0000-0000-060e-2b3401010102", 0x2212, "01040100-0000-0000-060e-2b3401040101", true, false},
    {"Accelerator", "0520090c-0000-0000-060e-2b3401010102", 0x2213, "01040100-0000-0000-060e-2b3401040101", true, false},
    {"Locators", "0520090d-0000-0000-060e-2b3401010102", 0x2214, "05060400-0000-0000-060e-2b3401040101", true, false},
    {"Authentication", "0520090e-0000-0000-060e-2b3401010102", 0x2215, "01040100-0000-0000-060e-2b3401040101", true, false},
    {"DefinitionObject", "0520090f-0000-0000-060e-2b3401010102", 0x2216, "01030100-0000-0000-060e-2b3401040101", true, false},
};
// URLString belongs to this class and not to its parent Locator, which has no properties. Looking
// the name up from Locator gives null, so the object must be a NetworkLocator before a URL can be
// set on it. The string is required.
const PropertySpec kNetworkLocatorProperties[] = {
    {"URLString", "01020101-0100-0000-060e-2b3401010101", 0x4001, "01100200-0000-0000-060e-2b3401040101", false, false},
};
// FileDescriptorClass points at a class definition in the meta dictionary, not at a descriptor
// object. DataDefinitions is a weak vector here, while the property of the same name in Dictionary
// is the strong set that owns the definitions. Both rows are required.
const PropertySpec kCodecDefinitionProperties[] = {
    {"FileDescriptorClass", "06010104-0107-0000-060e-2b3401010102", 0x2301, "05010100-0000-0000-060e-2b3401040101", false, false},
    {"DataDefinitions", "06010104-0301-0000-060e-2b3401010102", 0x2302, "05040300-0000-0000-060e-2b3401040101", false, false},
};
// The only addition to DefinitionObject, from which the identification, name and description come.
// It is optional, so a container definition is complete with the inherited required values alone.
const PropertySpec kContainerDefinitionProperties[] = {
    {"EssenceIsIdentified", "03010201-0300-0000-060e-2b3401010101", 0x2401, "01040100-0000-0000-060e-2b3401040101", true, false},
};
// The optional KLVDataType points at a type definition in the meta dictionary, using the same
// weak-reference type as the Type property of ParameterDefinition.
const PropertySpec kKLVDataDefinitionProperties[] = {
    {"KLVDataType", "06010104-0109-0000-060e-2b3401010107", 0x4d12, "05010900-0000-0000-060e-2b3401040101", true, false},
};
// The version appears twice: ProductVersionString is required text, while the structured
// ProductVersion may be missing. Platform is optional too, and both match the optional members of
// `ProductIdentification`. Date and GenerationAUID have no counterpart in that struct but are
// required here, so the code that fills this object must supply them. GenerationAUID has the same
// AUID type as the Generation property of InterchangeObject.
const PropertySpec kIdentificationProperties[] = {
    {"CompanyName", "05200701-0201-0000-060e-2b3401010102", 0x3c01, "01100200-0000-0000-060e-2b3401040101", false, false},
    {"ProductName", "05200701-0301-0000-060e-2b3401010102", 0x3c02, "01100200-0000-0000-060e-2b3401040101", false, false},
    {"ProductVersion", "05200701-0400-0000-060e-2b3401010102", 0x3c03, "03010200-0000-0000-060e-2b3401040101", true, false},
    {"ProductVersionString", "05200701-0501-0000-060e-2b3401010102", 0x3c04, "01100200-0000-0000-060e-2b3401040101", false, false},
    {"ProductID", "05200701-0700-0000-060e-2b3401010102", 0x3c05, "01030100-0000-0000-060e-2b3401040101", false, false},
    {"Date", "07020110-0203-0000-060e-2b3401010102", 0x3c06, "03010700-0000-0000-060e-2b3401040101", false, false},
    {"ToolkitVersion", "05200701-0a00-0000-060e-2b3401010102", 0x3c07, "03010200-0000-0000-060e-2b3401040101", true, false},
    {"Platform", "05200701-0601-0000-060e-2b3401010102", 0x3c08, "01100200-0000-0000-060e-2b3401040101", true, false},
    {"GenerationAUID", "05200701-0100-0000-060e-2b3401010102", 0x3c09, "01030100-0000-0000-060e-2b3401040101", false, false},
};
// All rows are optional, so a composition mob needs only what Mob requires. The default fade is
// spread over three separate properties: a 64-bit length, a one-byte type and a rational edit
// unit. Rendering has the MobIDType record as its value, so it names another mob by identifier and
// does not own it.
const PropertySpec kCompositionMobProperties[] = {
    {"DefaultFadeLength", "07020201-0105-0100-060e-2b3401010102", 0x4501, "01012002-0000-0000-060e-2b3401040101", true, false},
    {"DefFadeType", "05300201-0000-0000-060e-2b3401010101", 0x4502, "02010107-0000-0000-060e-2b3401040101", true, false},
    {"DefFadeEditUnit", "05300403-0000-0000-060e-2b3401010102", 0x4503, "03010100-0000-0000-060e-2b3401040101", true, false},
    {"Rendering", "06010104-010a-0000-060e-2b3401010108", 0x4504, "01030200-0000-0000-060e-2b3401040101", true, false},
};
// The descriptor is required, so a source mob without one is incomplete. The reference is typed to
// the abstract EssenceDescriptor, which lets a tape, import, sound, picture or multiple descriptor
// be stored in the same property.
const PropertySpec kSourceMobProperties[] = {
    {"EssenceDescription", "06010104-0203-0000-060e-2b3401010102", 0x4701, "05020300-0000-0000-060e-2b3401040101", false, false},
};
// The name is singular, but the value is a vector: several locators can be attached and their
// order is kept. It is optional and is inherited by physical, tape and file descriptors alike.
const PropertySpec kEssenceDescriptorProperties[] = {
    {"Locator", "06010104-0603-0000-060e-2b3401010102", 0x2f01, "05060400-0000-0000-060e-2b3401040101", true, false},
};
// EditRate and Origin are both required, so Origin must be written even when it is 0. EditRate is
// a Rational of 8 bytes, and Origin is a signed 64-bit position. The three remaining rows have the
// same position type as Origin and may be left out.
const PropertySpec kTimelineMobSlotProperties[] = {
    {"EditRate", "05300405-0000-0000-060e-2b3401010102", 0x4b01, "03010100-0000-0000-060e-2b3401040101", false, false},
    {"Origin", "07020103-0103-0000-060e-2b3401010102", 0x4b02, "01012001-0000-0000-060e-2b3401040101", false, false},
    {"MarkIn", "07020103-010c-0000-060e-2b3401010107", 0x4b03, "01012001-0000-0000-060e-2b3401040101", true, false},
    {"MarkOut", "07020103-0203-0000-060e-2b3401010107", 0x4b04, "01012001-0000-0000-060e-2b3401040101", true, false},
    {"UserPos", "07020103-010d-0000-060e-2b3401010107", 0x4b05, "01012001-0000-0000-060e-2b3401040101", true, false},
};
// Components is a vector of strong references: its order is the order in time, and the sequence
// owns each entry. It is required. The length of the sequence has no row here, as it is the Length
// inherited from Component with pid 0x0202, which has to agree with the sum over the components.
// Two clips of 50 and 25 units, for example, need a length of 75.
const PropertySpec kSequenceProperties[] = {
    {"Components", "06010104-0609-0000-060e-2b3401010102", 0x1001, "05060100-0000-0000-060e-2b3401040101", false, false},
};
// SourceMobSlotID is required while SourceID is optional. The mob is named by its identifier and
// the slot by its number, so no object reference links the clip to its source. ChannelIDs and
// MonoSourceSlotIDs are arrays of unsigned 32-bit numbers. The class is abstract, and SourceClip
// is its concrete form.
const PropertySpec kSourceReferenceProperties[] = {
    {"SourceID", "06010103-0100-0000-060e-2b3401010102", 0x1101, "01030200-0000-0000-060e-2b3401040101", true, false},
    {"SourceMobSlotID", "06010103-0200-0000-060e-2b3401010102", 0x1102, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"ChannelIDs", "06010103-0700-0000-060e-2b3401010107", 0x1103, "04010900-0000-0000-060e-2b3401040101", true, false},
    {"MonoSourceSlotIDs", "06010103-0800-0000-060e-2b3401010108", 0x1104, "04010900-0000-0000-060e-2b3401040101", true, false},
};
// A source clip gathers its values from several tables: StartTime from here, SourceID and
// SourceMobSlotID from SourceReference, DataDefinition and Length from Component. A lookup by name
// walks up through all of them. Each fade has a separate length and type, and every row here is
// optional.
const PropertySpec kSourceClipProperties[] = {
    {"StartTime", "07020103-0104-0000-060e-2b3401010102", 0x1201, "01012001-0000-0000-060e-2b3401040101", true, false},
    {"FadeInLength", "07020201-0105-0200-060e-2b3401010102", 0x1202, "01012002-0000-0000-060e-2b3401040101", true, false},
    {"FadeInType", "05300501-0000-0000-060e-2b3401010101", 0x1203, "02010107-0000-0000-060e-2b3401040101", true, false},
    {"FadeOutLength", "07020201-0105-0300-060e-2b3401010102", 0x1204, "01012002-0000-0000-060e-2b3401040101", true, false},
    {"FadeOutType", "05300502-0000-0000-060e-2b3401010101", 0x1205, "02010107-0000-0000-060e-2b3401040101", true, false},
};
// All three rows are required. Start is a signed 64-bit position counted in frames, and FPS is an
// unsigned 16-bit whole number, so a rate such as 30000/1001 is given as 30, with Drop telling
// drop-frame counting apart. Drop is stored as a single byte.
const PropertySpec kTimecodeProperties[] = {
    {"Start", "07020103-0105-0000-060e-2b3401010102", 0x1501, "01012001-0000-0000-060e-2b3401040101", false, false},
    {"FPS", "04040101-0206-0000-060e-2b3401010102", 0x1502, "01010200-0000-0000-060e-2b3401040101", false, false},
    {"Drop", "04040101-0500-0000-060e-2b3401010101", 0x1503, "01040100-0000-0000-060e-2b3401040101", false, false},
};
// Length is an unsigned 32-bit value here, unlike the signed 64-bit Length of FileDescriptor and
// Component, so the integer width must be taken from the property found for the class and not from
// the name. FormFactor takes its values from TapeCaseType. Every row is optional.
const PropertySpec kTapeDescriptorProperties[] = {
    {"FormFactor", "04100101-0101-0000-060e-2b3401010102", 0x3a01, "02010104-0000-0000-060e-2b3401040101", true, false},
    {"VideoSignal", "04010401-0100-0000-060e-2b3401010102", 0x3a02, "02010103-0000-0000-060e-2b3401040101", true, false},
    {"TapeFormat", "0d010101-0101-0100-060e-2b3401010102", 0x3a03, "02010102-0000-0000-060e-2b3401040101", true, false},
    {"Length", "04100101-0300-0000-060e-2b3401010102", 0x3a04, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"ManufacturerID", "04100101-0401-0000-060e-2b3401010102", 0x3a05, "01100200-0000-0000-060e-2b3401040101", true, false},
    {"Model", "04100101-0201-0000-060e-2b3401010102", 0x3a06, "01100200-0000-0000-060e-2b3401040101", true, false},
    {"TapeBatchNumber", "04100101-0601-0000-060e-2b3401010102", 0x3a07, "01100200-0000-0000-060e-2b3401040101", true, false},
    {"TapeStock", "04100101-0501-0000-060e-2b3401010102", 0x3a08, "01100200-0000-0000-060e-2b3401040101", true, false},
};
// SampleRate and Length are required, so each sound, picture or multiple descriptor must have
// them. ContainerFormat and CodecDefinition are weak references, so the definitions they name must
// be held by the dictionary. LinkedSlotID has the same integer type as SlotID. Pid 0x3003 is not
// used.
const PropertySpec kFileDescriptorProperties[] = {
    {"SampleRate", "04060101-0000-0000-060e-2b3401010101", 0x3001, "03010100-0000-0000-060e-2b3401040101", false, false},
    {"Length", "04060102-0000-0000-060e-2b3401010101", 0x3002, "01012002-0000-0000-060e-2b3401040101", false, false},
    {"ContainerFormat", "06010104-0102-0000-060e-2b3401010102", 0x3004, "05010200-0000-0000-060e-2b3401040101", true, false},
    {"CodecDefinition", "06010104-0103-0000-060e-2b3401010102", 0x3005, "05010b00-0000-0000-060e-2b3401040101", true, false},
    {"LinkedSlotID", "06010103-0500-0000-060e-2b3401010105", 0x3006, "01010300-0000-0000-060e-2b3401040101", true, false},
};
// Only StoredHeight, StoredWidth, FrameLayout, VideoLineMap and ImageAspectRatio are required.
// Sizes are unsigned, while the X, Y and F2 offsets are signed and may be negative;
// FieldStartOffset and FieldEndOffset are unsigned again. VideoLineMap is a variable array of
// signed 32-bit numbers. TransferCharacteristic, ColorPrimaries and CodingEquations hold AUIDs,
// whereas FrameLayout, FieldDominance and SignalStandard hold one-byte enumeration values. The
// class is abstract, so its rows are written through CDCIDescriptor.
const PropertySpec kDigitalImageDescriptorProperties[] = {
    {"Compression", "04010601-0000-0000-060e-2b3401010102", 0x3201, "01030100-0000-0000-060e-2b3401040101", true, false},
    {"StoredHeight", "04010502-0100-0000-060e-2b3401010101", 0x3202, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"StoredWidth", "04010502-0200-0000-060e-2b3401010101", 0x3203, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"SampledHeight", "04010501-0700-0000-060e-2b3401010101", 0x3204, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"SampledWidth", "04010501-0800-0000-060e-2b3401010101", 0x3205, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"SampledXOffset", "04010501-0900-0000-060e-2b3401010101", 0x3206, "01010700-0000-0000-060e-2b3401040101", true, false},
    {"SampledYOffset", "04010501-0a00-0000-060e-2b3401010101", 0x3207, "01010700-0000-0000-060e-2b3401040101", true, false},
    {"DisplayHeight", "04010501-0b00-0000-060e-2b3401010101", 0x3208, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"DisplayWidth", "04010501-0c00-0000-060e-2b3401010101", 0x3209, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"DisplayXOffset", "04010501-0d00-0000-060e-2b3401010101", 0x320a, "01010700-0000-0000-060e-2b3401040101", true, false},
    {"DisplayYOffset", "04010501-0e00-0000-060e-2b3401010101", 0x320b, "01010700-0000-0000-060e-2b3401040101", true, false},
    {"FrameLayout", "04010301-0400-0000-060e-2b3401010101", 0x320c, "02010108-0000-0000-060e-2b3401040101", false, false},
    {"VideoLineMap", "04010302-0500-0000-060e-2b3401010102", 0x320d, "04010300-0000-0000-060e-2b3401040101", false, false},
    {"ImageAspectRatio", "04010101-0100-0000-060e-2b3401010101", 0x320e, "03010100-0000-0000-060e-2b3401040101", false, false},
    {"AlphaTransparency", "05200102-0000-0000-060e-2b3401010102", 0x320f, "02010120-0000-0000-060e-2b3401040101", true, false},
    {"TransferCharacteristic", "04010201-0101-0200-060e-2b3401010102", 0x3210, "02020102-0000-0000-060e-2b3401040101", true, false},
    {"ImageAlignmentFactor", "04180101-0000-0000-060e-2b3401010102", 0x3211, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"FieldDominance", "04010301-0600-0000-060e-2b3401010102", 0x3212, "02010121-0000-0000-060e-2b3401040101", true, false},
    {"FieldStartOffset", "04180102-0000-0000-060e-2b3401010102", 0x3213, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"FieldEndOffset", "04180103-0000-0000-060e-2b3401010102", 0x3214, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"SignalStandard", "04050113-0000-0000-060e-2b3401010105", 0x3215, "02010127-0000-0000-060e-2b3401040101", true, false},
    {"StoredF2Offset", "04010302-0800-0000-060e-2b3401010105", 0x3216, "01010700-0000-0000-060e-2b3401040101", true, false},
    {"DisplayF2Offset", "04010302-0700-0000-060e-2b3401010105", 0x3217, "01010700-0000-0000-060e-2b3401040101", true, false},
    {"ActiveFormatDescriptor", "04010302-0900-0000-060e-2b3401010105", 0x3218, "01010100-0000-0000-060e-2b3401040101", true, false},
    {"ColorPrimaries", "04010201-0106-0100-060e-2b3401010109", 0x3219, "02020105-0000-0000-060e-2b3401040101", true, false},
    {"CodingEquations", "04010201-0103-0100-060e-2b3401010102", 0x321a, "02020106-0000-0000-060e-2b3401040101", true, false},
};
// ComponentWidth and HorizontalSubsampling are required, while VerticalSubsampling may be absent.
// A 4:2:2 picture has 2 horizontally and 1 vertically, and a 4:2:0 picture has 2 for both. The
// reference levels and ColorRange are unsigned 32-bit values, whereas PaddingBits is a signed
// 16-bit one. Pid 0x330a is not used.
const PropertySpec kCDCIDescriptorProperties[] = {
    {"ComponentWidth", "04010503-0a00-0000-060e-2b3401010102", 0x3301, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"HorizontalSubsampling", "04010501-0500-0000-060e-2b3401010101", 0x3302, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"ColorSiting", "04010501-0600-0000-060e-2b3401010101", 0x3303, "02010105-0000-0000-060e-2b3401040101", true, false},
    {"BlackReferenceLevel", "04010503-0300-0000-060e-2b3401010101", 0x3304, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"WhiteReferenceLevel", "04010503-0400-0000-060e-2b3401010101", 0x3305, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"ColorRange", "04010503-0500-0000-060e-2b3401010102", 0x3306, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"PaddingBits", "04180104-0000-0000-060e-2b3401010102", 0x3307, "01010600-0000-0000-060e-2b3401040101", true, false},
    {"VerticalSubsampling", "04010501-1000-0000-060e-2b3401010102", 0x3308, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"AlphaSamplingWidth", "04010503-0700-0000-060e-2b3401010102", 0x3309, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"ReversedByteOrder", "03010201-0a00-0000-060e-2b3401010105", 0x330b, "01040100-0000-0000-060e-2b3401040101", true, false},
};
// QuantizationBits, AudioSamplingRate and Channels are required. AudioSamplingRate is a Rational,
// so 48 kHz is written as 48000/1, and it stands apart from the SampleRate inherited from
// FileDescriptor, which is required as well. AudioRefLevel and DialNorm are signed bytes. Pids
// 0x3d09 to 0x3d0b, just before that of DialNorm, belong to PCMDescriptor.
const PropertySpec kSoundDescriptorProperties[] = {
    {"QuantizationBits", "04020303-0400-0000-060e-2b3401010104", 0x3d01, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"Locked", "04020301-0400-0000-060e-2b3401010104", 0x3d02, "01040100-0000-0000-060e-2b3401040101", true, false},
    {"AudioSamplingRate", "04020301-0101-0000-060e-2b3401010105", 0x3d03, "03010100-0000-0000-060e-2b3401040101", false, false},
    {"AudioRefLevel", "04020101-0300-0000-060e-2b3401010101", 0x3d04, "01010500-0000-0000-060e-2b3401040101", true, false},
    {"ElectroSpatial", "04020101-0100-0000-060e-2b3401010101", 0x3d05, "02010122-0000-0000-060e-2b3401040101", true, false},
    {"Compression", "04020402-0000-0000-060e-2b3401010102", 0x3d06, "01030100-0000-0000-060e-2b3401040101", true, false},
    {"Channels", "04020101-0400-0000-060e-2b3401010105", 0x3d07, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"DialNorm", "04020701-0000-0000-060e-2b3401010105", 0x3d0c, "01010500-0000-0000-060e-2b3401040101", true, false},
};
// AverageBPS counts bytes per second and BlockAlign the bytes of one sample frame across all
// channels. For two channels of 24 bits at 48 kHz, BlockAlign is 2 x 3 = 6 and AverageBPS is 48000
// x 6 = 288000. Both are required. BlockAlign has 16 bits, which caps a frame at 65535 bytes. The
// peak envelope rows are optional, and PeakEnvelopeData is a stream.
const PropertySpec kPCMDescriptorProperties[] = {
    {"AverageBPS", "04020303-0500-0000-060e-2b3401010105", 0x3d09, "01010300-0000-0000-060e-2b3401040101", false, false},
    {"BlockAlign", "04020302-0100-0000-060e-2b3401010105", 0x3d0a, "01010200-0000-0000-060e-2b3401040101", false, false},
    {"SequenceOffset", "04020302-0200-0000-060e-2b3401010105", 0x3d0b, "01010100-0000-0000-060e-2b3401040101", true, false},
    {"PeakEnvelopeVersion", "04020301-0600-0000-060e-2b3401010108", 0x3d29, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"PeakEnvelopeFormat", "04020301-0700-0000-060e-2b3401010108", 0x3d2a, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"PointsPerPeakValue", "04020301-0800-0000-060e-2b3401010108", 0x3d2b, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"PeakEnvelopeBlockSize", "04020301-0900-0000-060e-2b3401010108", 0x3d2c, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"PeakChannels", "04020301-0a00-0000-060e-2b3401010108", 0x3d2d, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"PeakFrames", "04020301-0b00-0000-060e-2b3401010108", 0x3d2e, "01010300-0000-0000-060e-2b3401040101", true, false},
    {"PeakOfPeaksPosition", "04020301-0c00-0000-060e-2b3401010108", 0x3d2f, "01012001-0000-0000-060e-2b3401040101", true, false},
    {"PeakEnvelopeTimestamp", "04020301-0d00-0000-060e-2b3401010108", 0x3d30, "03010700-0000-0000-060e-2b3401040101", true, false},
    {"PeakEnvelopeData", "04020301-0e00-0000-060e-2b3401010108", 0x3d31, "04100200-0000-0000-060e-2b3401040101", true, false},
    {"ChannelAssignment", "04020101-0500-0000-060e-2b3401010107", 0x3d32, "01030100-0000-0000-060e-2b3401040101", true, false},
};
// These two sets carry the model's own definitions inside the file. Their identifiers are the last
// step in the target paths of weak references to class and type definitions. The class is a root
// of its own, so it does not inherit ObjClass or Generation from InterchangeObject.
const PropertySpec kMetaDictionaryProperties[] = {
    {"ClassDefinitions", "06010107-0700-0000-060e-2b3401010102", 0x0003, "05050100-0000-0000-060e-2b3401040101", true, false},
    {"TypeDefinitions", "06010107-0800-0000-060e-2b3401010102", 0x0004, "05050c00-0000-0000-060e-2b3401040101", true, false},
};
// Size is the width in bytes in a single unsigned byte. The integer rows of the type table use 1,
// 2, 4 and 8 there. aafInt64, for example, is described by Size 8 and IsSigned true.
const PropertySpec kTypeDefinitionIntegerProperties[] = {
    {"Size", "03010203-0100-0000-060e-2b3401010102", 0x000f, "01010100-0000-0000-060e-2b3401040101", false, false},
    {"IsSigned", "03010203-0200-0000-060e-2b3401010102", 0x0010, "01040100-0000-0000-060e-2b3401040101", false, false},
};
// ReferencedType is a weak reference to a class definition, not to a type definition, despite its
// name. This matches the type table, where the target of a strong reference is looked up among the
// classes.
const PropertySpec kTypeDefinitionStrongObjectReferenceProperties[] = {
    {"ReferencedType", "06010107-0900-0000-060e-2b3401010102", 0x0011, "05010100-0000-0000-060e-2b3401040101", false, false},
};
// ReferencedType names the class, and TargetSet says where its objects are kept: an array of
// property identifiers leading from the root object to the owning set. The value comes from the
// target arrays below, with three steps for definitions in the dictionary and two for those in the
// meta dictionary.
const PropertySpec kTypeDefinitionWeakObjectReferenceProperties[] = {
    {"ReferencedType", "06010107-0a00-0000-060e-2b3401010102", 0x0012, "05010100-0000-0000-060e-2b3401040101", false, false},
    {"TargetSet", "03010203-0b00-0000-060e-2b3401010102", 0x0013, "04010600-0000-0000-060e-2b3401040101", false, false},
};
// ElementValues is an array of 64-bit integers whatever the stored width, which ElementType
// decides. LayoutType, for example, lists its values as 64-bit numbers, but a FrameLayout takes
// one byte, because its element type is aafUInt8. Names and values belong together by position.
const PropertySpec kTypeDefinitionEnumerationProperties[] = {
    {"ElementType", "06010107-0b00-0000-060e-2b3401010102", 0x0014, "05010900-0000-0000-060e-2b3401040101", false, false},
    {"ElementNames", "03010203-0400-0000-060e-2b3401010102", 0x0015, "01100200-0000-0000-060e-2b3401040101", false, false},
    {"ElementValues", "03010203-0500-0000-060e-2b3401010102", 0x0016, "04010400-0000-0000-060e-2b3401040101", false, false},
};
// The stored size is the count times the size of the element: aafUInt8Array12 has 12 elements of
// one byte and takes 12 bytes. The count is part of the type, so two lengths need two type
// definitions.
const PropertySpec kTypeDefinitionFixedArrayProperties[] = {
    {"ElementType", "06010107-0c00-0000-060e-2b3401010102", 0x0017, "05010900-0000-0000-060e-2b3401040101", false, false},
    {"ElementCount", "03010203-0300-0000-060e-2b3401010102", 0x0018, "01010300-0000-0000-060e-2b3401040101", false, false},
};
// No element count is recorded, so the size depends on the value, and `storedSize` gives 0. The
// same class describes plain arrays such as aafInt32Array and vectors of strong or weak
// references; the element type tells them apart.
const PropertySpec kTypeDefinitionVariableArrayProperties[] = {
    {"ElementType", "06010107-0d00-0000-060e-2b3401010102", 0x0019, "05010900-0000-0000-060e-2b3401040101", false, false},
};
// Has the same shape as the variable array definition, but a set has no order. The element may be
// a strong reference, as for mobs, a weak one, as for parameter definitions, or a plain value, as
// in AUIDSet.
const PropertySpec kTypeDefinitionSetProperties[] = {
    {"ElementType", "06010107-0e00-0000-060e-2b3401010102", 0x001a, "05010900-0000-0000-060e-2b3401040101", false, false},
};
// The element type of aafString is aafCharacter, which `storedSize` counts as 2 bytes, one UTF-16
// unit. The string itself has no fixed size.
const PropertySpec kTypeDefinitionStringProperties[] = {
    {"ElementType", "06010107-0f00-0000-060e-2b3401010102", 0x001b, "05010900-0000-0000-060e-2b3401040101", false, false},
};
// MemberTypes is a vector of weak references and not a set, because the member order is the
// storage order. The names follow the same order. Reordering one side alone would attach names to
// the wrong fields.
const PropertySpec kTypeDefinitionRecordProperties[] = {
    {"MemberTypes", "06010107-1100-0000-060e-2b3401010102", 0x001c, "05040200-0000-0000-060e-2b3401040101", false, false},
    {"MemberNames", "03010203-0600-0000-060e-2b3401010102", 0x001d, "01100200-0000-0000-060e-2b3401040101", false, false},
};
// aafPositionType and aafLengthType are renames of aafInt64. `resolved` follows this link, so they
// are stored exactly like the integer while remaining separate types in the meta dictionary.
const PropertySpec kTypeDefinitionRenameProperties[] = {
    {"RenamedType", "06010107-1200-0000-060e-2b3401010102", 0x001e, "05010900-0000-0000-060e-2b3401040101", false, false},
};
// The values are AUIDs and not integers, so there is no ElementType property, and each stored
// value takes 16 bytes. New values can be added without clashing with a number already in use.
const PropertySpec kTypeDefinitionExtendibleEnumerationProperties[] = {
    {"ElementNames", "03010203-0700-0000-060e-2b3401010102", 0x001f, "01100200-0000-0000-060e-2b3401040101", false, false},
    {"ElementValues", "03010203-0800-0000-060e-2b3401010102", 0x0020, "04010600-0000-0000-060e-2b3401040101", false, false},
};
// FileDescriptors is a required vector that owns its entries in order. The class derives from
// FileDescriptor, so the multiple descriptor needs a SampleRate and a Length of its own besides
// those of the descriptors it holds.
const PropertySpec kMultipleDescriptorProperties[] = {
    {"FileDescriptors", "06010104-060b-0000-060e-2b3401010104", 0x3f01, "05060b00-0000-0000-060e-2b3401040101", false, false},
};

// The names and the member array of a record are read with one shared count from the type table.
// Position k in one belongs to position k in the other, so an added entry needs both arrays and
// the count changed.
const char* const kAUIDNames[] = {"Data1", "Data2", "Data3", "Data4"};
// The widths add up to 4 + 2 + 2 + 8 = 16 bytes, the size of `Auid`. Data4 is a fixed array of
// eight single bytes, which is why it has no byte order of its own.
const char* const kAUIDMembers[] = {
    "01010300-0000-0000-060e-2b3401040101",
    "01010200-0000-0000-060e-2b3401040101",
    "01010200-0000-0000-060e-2b3401040101",
    "04010800-0000-0000-060e-2b3401040101",
};
// The path starts at the root's meta dictionary property and then names ClassDefinitions. The
// first entry must stay equal to what `rootMetaDictionaryPropertyId` returns.
const char* const kClassDefinitionWeakReferenceTargets[] = {
    "0d010301-0101-0100-060e-2b3401010102",
    "06010107-0700-0000-060e-2b3401010102",
};
// Boolean is modelled as an enumeration, so it takes names like any other. The position of a name
// decides its value.
const char* const kBooleanNames[] = {"False", "True"};
// Declared as 64-bit numbers like all enumeration values, though a stored Boolean takes one byte
// because its element type is aafUInt8.
const int64_t kBooleanValues[] = {0, 1};
// VersionType is the short version record used by the header and the plugin definitions, with two
// parts where ProductVersion has five.
const char* const kVersionTypeNames[] = {"major", "minor"};
// Both members are signed bytes, so the record takes 2 bytes and neither part can go above 127.
const char* const kVersionTypeMembers[] = {
    "01010500-0000-0000-060e-2b3401040101",
    "01010500-0000-0000-060e-2b3401040101",
};
// Three steps: the root's header property, the header's Dictionary property, then DataDefinitions
// in that dictionary. Each step is a property identifier that also appears in the tables above or
// in `rootHeaderPropertyId`, so a change on one side needs the same change on the other.
const char* const kDataDefinitionWeakReferenceTargets[] = {
    "0d010301-0102-0100-060e-2b3401010102",
    "06010104-0202-0000-060e-2b3401010102",
    "06010104-0505-0000-060e-2b3401010102",
};
// Five names for the values a mob's UsageCode may carry. The type is extendible, so other AUIDs
// can be defined besides these.
const char* const kUsageTypeNames[] = {"Usage_SubClip", "Usage_AdjustedClip", "Usage_TopLevel", "Usage_LowerLevel", "Usage_Template"};
// In the order of the names: Usage_TopLevel is the third name and takes the third value,
// 0d010102-0101-0700-060e-2b3404010101. Swapping two lines would change the meaning of a usage
// code without any error.
const char* const kUsageTypeValues[] = {
    "0d010102-0101-0500-060e-2b3404010101",
    "0d010102-0101-0600-060e-2b3404010101",
    "0d010102-0101-0700-060e-2b3404010101",
    "0d010102-0101-0800-060e-2b3404010101",
    "0d010102-0101-0900-060e-2b3404010101",
};
// A time stamp is a record made of two further records, so its size is found by recursion through
// both.
const char* const kTimeStampNames[] = {"date", "time"};
// DateStruct and TimeStruct take 4 bytes each, which makes 8 in all, the same as the fields of the
// `TimeStamp` struct in the layer.
const char* const kTimeStampMembers[] = {
    "03010500-0000-0000-060e-2b3401040101",
    "03010600-0000-0000-060e-2b3401040101",
};
// The order is fixed by the storage form: year first, then month and day.
const char* const kDateStructNames[] = {"year", "month", "day"};
// The year is a signed 16-bit integer and the other two are unsigned bytes, so the date takes 2 +
// 1 + 1 = 4 bytes. Only the year depends on byte order.
const char* const kDateStructMembers[] = {
    "01010600-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
};
// The fraction counts units of 1/250 s, so its values from 0 to 249 fit in one byte.
const char* const kTimeStructNames[] = {"hour", "minute", "second", "fraction"};
// Four unsigned bytes, one per name. The repeated line is needed, as each entry describes one
// member.
const char* const kTimeStructMembers[] = {
    "01010100-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
};
// The parts of a UMID in storage order. The instance number is split into three single bytes, so
// no byte order applies to it.
const char* const kMobIDTypeNames[] = {"SMPTELabel", "length", "instanceHigh", "instanceMid", "instanceLow", "material"};
// The label takes 12 bytes, the length and the three instance parts 4 more, and the material
// number 16, which gives 32, the size of `MobID`. The material is an AUID record, so its first
// three parts are stored little-endian like those of any other AUID.
const char* const kMobIDTypeMembers[] = {
    "04010200-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
    "01010100-0000-0000-060e-2b3401040101",
    "01030100-0000-0000-060e-2b3401040101",
};
// Leads through the header and its dictionary like the data definition path, but ends at
// OperationDefinitions. Only the last step differs between these three-step paths.
const char* const kOperationDefinitionWeakReferenceTargets[] = {
    "0d010301-0102-0100-060e-2b3401010102",
    "06010104-0202-0000-060e-2b3401010102",
    "06010104-0503-0000-060e-2b3401010102",
};
// Ends at ParameterDefinitions. It is used through the weak set ParametersDefined of an operation
// definition, whose element type carries this path.
const char* const kParameterDefinitionWeakReferenceTargets[] = {
    "0d010301-0102-0100-060e-2b3401010102",
    "06010104-0202-0000-060e-2b3401010102",
    "06010104-0504-0000-060e-2b3401010102",
};
// Only two steps, since type definitions sit directly in the meta dictionary: the root's first
// property, then TypeDefinitions.
const char* const kTypeDefinitionWeakReferenceTargets[] = {
    "0d010301-0101-0100-060e-2b3401010102",
    "06010107-0800-0000-060e-2b3401010102",
};
// A single known category. The row in the type table gives a count of 1 to match.
const char* const kOperationCategoryTypeNames[] = {"OperationCategory_Effect"};
// Still an array, although it has one entry, because the type table takes a pointer and a count
// for every extendible enumeration.
const char* const kOperationCategoryTypeValues[] = {
    "0d010102-0101-0100-060e-2b3404010101",
};
// The values for PluginCategory, which every plugin definition must have.
const char* const kPluginCategoryTypeNames[] = {"PluginCategory_Effect", "PluginCategory_Codec", "PluginCategory_Interpolation"};
// One AUID per name in the same order; the codec category, for example, is the second entry on
// both sides.
const char* const kPluginCategoryTypeValues[] = {
    "0d010102-0101-0200-060e-2b3404010101",
    "0d010102-0101-0300-060e-2b3404010101",
    "0d010102-0101-0400-060e-2b3404010101",
};
// The member names of the five-part version, in the same order as the fields of the layer's
// `ProductVersion` struct.
const char* const kProductVersionNames[] = {"major", "minor", "tertiary", "patchLevel", "type"};
// Four unsigned 16-bit numbers and a one-byte enumeration, so 4 x 2 + 1 = 9 bytes are stored. A
// C++ struct with these fields is usually padded to a larger size, so its fields have to be
// written one by one and not copied as a block.
const char* const kProductVersionMembers[] = {
    "01010200-0000-0000-060e-2b3401040101",
    "01010200-0000-0000-060e-2b3401040101",
    "01010200-0000-0000-060e-2b3401040101",
    "01010200-0000-0000-060e-2b3401040101",
    "02010101-0000-0000-060e-2b3401040101",
};
// The names for the last member of ProductVersion, the kind of release.
const char* const kProductReleaseTypeNames[] = {"VersionUnknown", "VersionReleased", "VersionDebug", "VersionPatched", "VersionBeta", "VersionPrivateBuild"};
// The numbers agree with those listed beside `type` in the layer's `ProductVersion`: a beta, for
// example, is 4.
const int64_t kProductReleaseTypeValues[] = {0, 1, 2, 3, 4, 5};
// Shared by the default fade of a composition mob and by the fade-in and fade-out of a source
// clip.
const char* const kFadeTypeNames[] = {"FadeNone", "FadeLinearAmp", "FadeLinearPower"};
// FadeNone is 0, so a stored 0 says explicitly that there is no fade, which is not the same as
// leaving the optional property out.
const int64_t kFadeTypeValues[] = {0, 1, 2};
// The numerator is stored first, in the same order as the fields of the layer's `Rational`.
const char* const kRationalNames[] = {"Numerator", "Denominator"};
// Two signed 32-bit integers, 8 bytes in all. An edit rate of 29.97 is kept exactly as 30000 and
// 1001, which a single decimal number could not do.
const char* const kRationalMembers[] = {
    "01010700-0000-0000-060e-2b3401040101",
    "01010700-0000-0000-060e-2b3401040101",
};
// The recording formats for TapeFormat. The first name stands for no format given.
const char* const kTapeFormatTypeNames[] = {"TapeFormatNull", "BetacamFormat", "BetacamSPFormat", "VHSFormat", "SVHSFormat", "8mmFormat", "Hi8Format"};
// Seven numbers for seven names; the count of 7 in the type table must follow if a format is
// added.
const int64_t kTapeFormatTypeValues[] = {0, 1, 2, 3, 4, 5, 6};
// The cassette types for the FormFactor property, a separate list from the recording format: a VHS
// case and a VHS recording are two different values.
const char* const kTapeCaseTypeNames[] = {"TapeCaseNull", "ThreeFourthInchVideoTape", "VHSVideoTape", "8mmVideoTape", "BetacamVideoTape", "CompactCassette", "DATCartridge", "NagraAudioTape"};
// Numbered by position, so VHSVideoTape is 2 here, while VHSFormat in the list of formats is 3.
// The two enumerations cannot be exchanged.
const int64_t kTapeCaseTypeValues[] = {0, 1, 2, 3, 4, 5, 6, 7};
// The signal systems for the VideoSignal property of a tape descriptor.
const char* const kVideoSignalTypeNames[] = {"VideoSignalNull", "NTSCSignal", "PALSignal"};
// 0 stands for no signal given, 1 for NTSC and 2 for PAL.
const int64_t kVideoSignalTypeValues[] = {0, 1, 2};
// Ends at ContainerDefinitions. ContainerFormat of a file descriptor uses this path, so a
// container definition has to be in the dictionary set for the reference to resolve.
const char* const kContainerDefinitionWeakReferenceTargets[] = {
    "0d010301-0102-0100-060e-2b3401010102",
    "06010104-0202-0000-060e-2b3401010102",
    "06010104-0508-0000-060e-2b3401010102",
};
// Ends at CodecDefinitions and serves the optional CodecDefinition property of file descriptors.
const char* const kCodecDefinitionWeakReferenceTargets[] = {
    "0d010301-0102-0100-060e-2b3401010102",
    "06010104-0202-0000-060e-2b3401010102",
    "06010104-0507-0000-060e-2b3401010102",
};
// Fifteen names matched by position with the AUIDs below. The order is not alphabetical and
// carries no other meaning, so new curves belong at the end, added to both arrays together with
// the count in the type table.
const char* const kTransferCharacteristicTypeNames[] = {"TransferCharacteristic_ITU470_PAL", "TransferCharacteristic_ITU709", "TransferCharacteristic_SMPTE240M", "TransferCharacteristic_274M_296M", "TransferCharacteristic_ITU1361", "TransferCharacteristic_linear", "TransferCharacteristic_DPXPrintingDensity", "TransferCharacteristic_DPXLogarithmic", "TransferCharacteristic_SRGB", "TransferCharacteristic_SMPTE_RP431", "TransferCharacteristic_SMPTE_ST2084", "TransferCharacteristic_ARIB_B67", "TransferCharacteristic_ITU709_Extended2", "TransferCharacteristic_Sony_SLog3", "TransferCharacteristic_ARRI_LogC"};
// The identifiers do not run in sequence: after the one with 0103 comes 0105, and after 0106 comes
// 0108. A value can therefore not be worked out from its position and must be listed in full. The
// last two entries also differ in their leading digits and in the final byte.
const char* const kTransferCharacteristicTypeValues[] = {
    "04010101-0101-0000-060e-2b3404010101",
    "04010101-0102-0000-060e-2b3404010101",
    "04010101-0103-0000-060e-2b3404010101",
    "04010101-0104-0000-060e-2b3404010101",
    "04010101-0105-0000-060e-2b3404010101",
    "04010101-0106-0000-060e-2b3404010101",
    "0e040501-0101-0000-060e-2b3404010101",
    "0e040501-0102-0000-060e-2b3404010101",
    "0e040501-0103-0000-060e-2b3404010101",
    "0e040501-0105-0000-060e-2b3404010101",
    "0e040501-0106-0000-060e-2b3404010101",
    "0e040501-0108-0000-060e-2b3404010101",
    "0e040501-010a-0000-060e-2b3404010101",
    "0e060401-0101-0605-060e-2b3404010106",
    "0e170000-0001-0101-060e-2b340401010c",
};
// The matrices for CodingEquations, listed apart from primaries and transfer curves because a
// picture descriptor sets the three independently.
const char* const kCodingEquationsTypeNames[] = {"CodingEquations_ITU601", "CodingEquations_ITU709", "CodingEquations_SMPTE240M", "CodingEquations_ITU2020"};
// The first three share a numbering and the fourth has another prefix. The ITU2020 name is fourth
// as well, so it pairs with 0e040501-0201-0000-060e-2b3404010101.
const char* const kCodingEquationsTypeValues[] = {
    "04010101-0201-0000-060e-2b3404010101",
    "04010101-0202-0000-060e-2b3404010101",
    "04010101-0203-0000-060e-2b3404010101",
    "0e040501-0201-0000-060e-2b3404010101",
};
// Seven names for ColorPrimaries, each matched with the AUID at the same position below.
const char* const kColorPrimariesTypeNames[] = {"ColorPrimaries_SMPTE170M", "ColorPrimaries_ITU470_PAL", "ColorPrimaries_ITU709", "ColorPrimaries_ITU2020", "ColorPrimaries_SMPTE_RP431", "ColorPrimaries_Sony_SGamut3", "ColorPrimaries_Sony_SGamut3_Cine"};
// The fourth entry ends in 0d where its neighbours above end in 06. All 16 bytes take part in a
// comparison, so the last byte must be kept exactly as written.
const char* const kColorPrimariesTypeValues[] = {
    "04010101-0301-0000-060e-2b3404010106",
    "04010101-0302-0000-060e-2b3404010106",
    "04010101-0303-0000-060e-2b3404010106",
    "04010101-0304-0000-060e-2b340401010d",
    "0e040501-0301-0000-060e-2b3404010101",
    "0e040501-0302-0000-060e-2b3404010101",
    "0e040501-0303-0000-060e-2b3404010101",
};
// The values for the required FrameLayout property, which says how the lines of a frame are
// divided between stored fields.
const char* const kLayoutTypeNames[] = {"FullFrame", "SeparateFields", "OneField", "MixedFields", "SegmentedFrame"};
// A segmented frame is 4 and a full frame 0. FullFrame being 0 does not make the property
// optional, so it has to be written for progressive pictures too.
const int64_t kLayoutTypeValues[] = {0, 1, 2, 3, 4};
// Used by FieldDominance to say which field comes first.
const char* const kFieldNumberNames[] = {"UnspecifiedField", "FieldOne", "FieldTwo"};
// The numbers follow the names, so FieldOne is 1, with 0 left for the unspecified case.
const int64_t kFieldNumberValues[] = {0, 1, 2};
// Tells which end of the alpha range means fully transparent.
const char* const kAlphaTransparencyTypeNames[] = {"MinValueTransparent", "MaxValueTransparent"};
// Both values have a meaning and there is no entry for unknown. An unknown state can only be
// expressed by leaving out the optional AlphaTransparency property.
const int64_t kAlphaTransparencyTypeValues[] = {0, 1};
// The interface standards for SignalStandard, starting with a name for none.
const char* const kSignalStandardTypeNames[] = {"SignalStandard_None", "SignalStandard_ITU601", "SignalStandard_ITU1358", "SignalStandard_SMPTE347M", "SignalStandard_SMPTE274M", "SignalStandard_SMPTE296M", "SignalStandard_SMPTE349M"};
// These are positions in the list and not standard numbers: SMPTE274M is 4 and SMPTE296M is 5.
const int64_t kSignalStandardTypeValues[] = {0, 1, 2, 3, 4, 5, 6};
// The places of the colour samples relative to the luma samples, for ColorSiting in
// CDCIDescriptor.
const char* const kColorSitingTypeNames[] = {"CoSiting", "Averaging", "ThreeTap", "Quincunx", "Rec601", "LineAlternating", "VerticalMidpoint", "UnknownSiting"};
// The values run from 0 to 6 and then jump to 255 for UnknownSiting, the highest number that fits
// in the one-byte element type. Code must take the value from this array and not from the index,
// which would be 7.
const int64_t kColorSitingTypeValues[] = {0, 1, 2, 3, 4, 5, 6, 255};
// Nine names for ElectroSpatial in SoundDescriptor. The names are longer than the layer's other
// enumeration names but are paired with values in the same way.
const char* const kElectroSpatialFormulationNames[] = {"ElectroSpatialFormulation_Default", "ElectroSpatialFormulation_TwoChannelMode", "ElectroSpatialFormulation_SingleChannelMode", "ElectroSpatialFormulation_PrimarySecondaryMode", "ElectroSpatialFormulation_StereophonicMode", "ElectroSpatialFormulation_SingleChannelDoubleSamplingFrequencyMode", "ElectroSpatialFormulation_StereoLeftChannelDoubleSamplingFrequencyMode", "ElectroSpatialFormulation_StereoRightChannelDoubleSamplingFrequencyMode", "ElectroSpatialFormulation_MultiChannelMode"};
// The numbering has gaps: the sixth name has the value 7, not 5, and the last,
// ElectroSpatialFormulation_MultiChannelMode, has 15. Numbers in between are not defined here.
const int64_t kElectroSpatialFormulationValues[] = {0, 1, 2, 3, 4, 7, 8, 9, 15};

// Rows may stand in any order, because the constructor indexes all identifiers before it links
// parents, but each parent must have a row or building the model fails. InterchangeObject,
// MetaDefinition and MetaDictionary name themselves as parent and are the three roots. The boolean
// marks classes that can have objects. Properties are inherited: PCMDescriptor reaches SampleRate
// through SoundDescriptor and FileDescriptor. Classes that add nothing have a null array and 0;
// elsewhere `std::size` keeps the count in step with the array.
const ClassSpec kClasses[] = {
    {"InterchangeObject", "0d010101-0101-0100-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", false, kInterchangeObjectProperties, std::size(kInterchangeObjectProperties)},
    {"MetaDefinition", "0d010101-0224-0000-060e-2b3402060101", "0d010101-0224-0000-060e-2b3402060101", false, kMetaDefinitionProperties, std::size(kMetaDefinitionProperties)},
    {"ClassDefinition", "0d010101-0201-0000-060e-2b3402060101", "0d010101-0224-0000-060e-2b3402060101", true, kClassDefinitionProperties, std::size(kClassDefinitionProperties)},
    {"PropertyDefinition", "0d010101-0202-0000-060e-2b3402060101", "0d010101-0224-0000-060e-2b3402060101", true, kPropertyDefinitionProperties, std::size(kPropertyDefinitionProperties)},
    {"Header", "0d010101-0101-2f00-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", true, kHeaderProperties, std::size(kHeaderProperties)},
    {"ContentStorage", "0d010101-0101-1800-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", true, kContentStorageProperties, std::size(kContentStorageProperties)},
    {"Mob", "0d010101-0101-3400-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", false, kMobProperties, std::size(kMobProperties)},
    {"TaggedValue", "0d010101-0101-3f00-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", true, kTaggedValueProperties, std::size(kTaggedValueProperties)},
    {"MobSlot", "0d010101-0101-3800-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", false, kMobSlotProperties, std::size(kMobSlotProperties)},
    {"Component", "0d010101-0101-0200-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", false, kComponentProperties, std::size(kComponentProperties)},
    {"DefinitionObject", "0d010101-0101-1a00-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", false, kDefinitionObjectProperties, std::size(kDefinitionObjectProperties)},
    {"DataDefinition", "0d010101-0101-1b00-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, nullptr, 0},
    {"KLVData", "0d010101-0101-4000-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", true, kKLVDataProperties, std::size(kKLVDataProperties)},
    {"Segment", "0d010101-0101-0300-060e-2b3402060101", "0d010101-0101-0200-060e-2b3402060101", false, nullptr, 0},
    {"EssenceData", "0d010101-0101-2300-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", true, kEssenceDataProperties, std::size(kEssenceDataProperties)},
    {"Dictionary", "0d010101-0101-2200-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", true, kDictionaryProperties, std::size(kDictionaryProperties)},
    {"OperationDefinition", "0d010101-0101-1c00-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, kOperationDefinitionProperties, std::size(kOperationDefinitionProperties)},
    {"ParameterDefinition", "0d010101-0101-1d00-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, kParameterDefinitionProperties, std::size(kParameterDefinitionProperties)},
    {"TypeDefinition", "0d010101-0203-0000-060e-2b3402060101", "0d010101-0224-0000-060e-2b3402060101", false, nullptr, 0},
    {"PluginDefinition", "0d010101-0101-1e00-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, kPluginDefinitionProperties, std::size(kPluginDefinitionProperties)},
    {"Locator", "0d010101-0101-3100-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", false, nullptr, 0},
    {"NetworkLocator", "0d010101-0101-3200-060e-2b3402060101", "0d010101-0101-3100-060e-2b3402060101", true, kNetworkLocatorProperties, std::size(kNetworkLocatorProperties)},
    {"CodecDefinition", "0d010101-0101-1f00-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, kCodecDefinitionProperties, std::size(kCodecDefinitionProperties)},
    {"ContainerDefinition", "0d010101-0101-2000-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, kContainerDefinitionProperties, std::size(kContainerDefinitionProperties)},
    {"InterpolationDefinition", "0d010101-0101-2100-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, nullptr, 0},
    {"KLVDataDefinition", "0d010101-0101-4d00-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, kKLVDataDefinitionProperties, std::size(kKLVDataDefinitionProperties)},
    {"TaggedValueDefinition", "0d010101-0101-4c00-060e-2b3402060101", "0d010101-0101-1a00-060e-2b3402060101", true, nullptr, 0},
    {"Identification", "0d010101-0101-3000-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", true, kIdentificationProperties, std::size(kIdentificationProperties)},
    {"CompositionMob", "0d010101-0101-3500-060e-2b3402060101", "0d010101-0101-3400-060e-2b3402060101", true, kCompositionMobProperties, std::size(kCompositionMobProperties)},
    {"MasterMob", "0d010101-0101-3600-060e-2b3402060101", "0d010101-0101-3400-060e-2b3402060101", true, nullptr, 0},
    {"SourceMob", "0d010101-0101-3700-060e-2b3402060101", "0d010101-0101-3400-060e-2b3402060101", true, kSourceMobProperties, std::size(kSourceMobProperties)},
    {"EssenceDescriptor", "0d010101-0101-2400-060e-2b3402060101", "0d010101-0101-0100-060e-2b3402060101", false, kEssenceDescriptorProperties, std::size(kEssenceDescriptorProperties)},
    {"TimelineMobSlot", "0d010101-0101-3b00-060e-2b3402060101", "0d010101-0101-3800-060e-2b3402060101", true, kTimelineMobSlotProperties, std::size(kTimelineMobSlotProperties)},
    {"Sequence", "0d010101-0101-0f00-060e-2b3402060101", "0d010101-0101-0300-060e-2b3402060101", true, kSequenceProperties, std::size(kSequenceProperties)},
    {"SourceReference", "0d010101-0101-1000-060e-2b3402060101", "0d010101-0101-0300-060e-2b3402060101", false, kSourceReferenceProperties, std::size(kSourceReferenceProperties)},
    {"SourceClip", "0d010101-0101-1100-060e-2b3402060101", "0d010101-0101-1000-060e-2b3402060101", true, kSourceClipProperties, std::size(kSourceClipProperties)},
    {"Filler", "0d010101-0101-0900-060e-2b3402060101", "0d010101-0101-0300-060e-2b3402060101", true, nullptr, 0},
    {"Timecode", "0d010101-0101-1400-060e-2b3402060101", "0d010101-0101-0300-060e-2b3402060101", true, kTimecodeProperties, std::size(kTimecodeProperties)},
    {"TapeDescriptor", "0d010101-0101-2e00-060e-2b3402060101", "0d010101-0101-2400-060e-2b3402060101", true, kTapeDescriptorProperties, std::size(kTapeDescriptorProperties)},
    {"PhysicalDescriptor", "0d010101-0101-4900-060e-2b3402060101", "0d010101-0101-2400-060e-2b3402060101", false, nullptr, 0},
    {"ImportDescriptor", "0d010101-0101-4a00-060e-2b3402060101", "0d010101-0101-4900-060e-2b3402060101", true, nullptr, 0},
    {"FileDescriptor", "0d010101-0101-2500-060e-2b3402060101", "0d010101-0101-2400-060e-2b3402060101", false, kFileDescriptorProperties, std::size(kFileDescriptorProperties)},
    {"DigitalImageDescriptor", "0d010101-0101-2700-060e-2b3402060101", "0d010101-0101-2500-060e-2b3402060101", false, kDigitalImageDescriptorProperties, std::size(kDigitalImageDescriptorProperties)},
    {"CDCIDescriptor", "0d010101-0101-2800-060e-2b3402060101", "0d010101-0101-2700-060e-2b3402060101", true, kCDCIDescriptorProperties, std::size(kCDCIDescriptorProperties)},
    {"SoundDescriptor", "0d010101-0101-4200-060e-2b3402060101", "0d010101-0101-2500-060e-2b3402060101", true, kSoundDescriptorProperties, std::size(kSoundDescriptorProperties)},
    {"PCMDescriptor", "0d010101-0101-4800-060e-2b3402060101", "0d010101-0101-4200-060e-2b3402060101", true, kPCMDescriptorProperties, std::size(kPCMDescriptorProperties)},
    {"MetaDictionary", "0d010101-0225-0000-060e-2b3402060101", "0d010101-0225-0000-060e-2b3402060101", true, kMetaDictionaryProperties, std::size(kMetaDictionaryProperties)},
    {"TypeDefinitionInteger", "0d010101-0204-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionIntegerProperties, std::size(kTypeDefinitionIntegerProperties)},
    {"TypeDefinitionStrongObjectReference", "0d010101-0205-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionStrongObjectReferenceProperties, std::size(kTypeDefinitionStrongObjectReferenceProperties)},
    {"TypeDefinitionWeakObjectReference", "0d010101-0206-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionWeakObjectReferenceProperties, std::size(kTypeDefinitionWeakObjectReferenceProperties)},
    {"TypeDefinitionEnumeration", "0d010101-0207-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionEnumerationProperties, std::size(kTypeDefinitionEnumerationProperties)},
    {"TypeDefinitionFixedArray", "0d010101-0208-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionFixedArrayProperties, std::size(kTypeDefinitionFixedArrayProperties)},
    {"TypeDefinitionVariableArray", "0d010101-0209-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionVariableArrayProperties, std::size(kTypeDefinitionVariableArrayProperties)},
    {"TypeDefinitionSet", "0d010101-020a-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionSetProperties, std::size(kTypeDefinitionSetProperties)},
    {"TypeDefinitionString", "0d010101-020b-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionStringProperties, std::size(kTypeDefinitionStringProperties)},
    {"TypeDefinitionStream", "0d010101-020c-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, nullptr, 0},
    {"TypeDefinitionRecord", "0d010101-020d-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionRecordProperties, std::size(kTypeDefinitionRecordProperties)},
    {"TypeDefinitionRename", "0d010101-020e-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionRenameProperties, std::size(kTypeDefinitionRenameProperties)},
    {"TypeDefinitionExtendibleEnumeration", "0d010101-0220-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, kTypeDefinitionExtendibleEnumerationProperties, std::size(kTypeDefinitionExtendibleEnumerationProperties)},
    {"TypeDefinitionIndirect", "0d010101-0221-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, nullptr, 0},
    {"TypeDefinitionOpaque", "0d010101-0222-0000-060e-2b3402060101", "0d010101-0221-0000-060e-2b3402060101", true, nullptr, 0},
    {"TypeDefinitionCharacter", "0d010101-0223-0000-060e-2b3402060101", "0d010101-0203-0000-060e-2b3402060101", true, nullptr, 0},
    {"MultipleDescriptor", "0d010101-0101-4400-060e-2b3402060101", "0d010101-0101-2500-060e-2b3402060101", true, kMultipleDescriptorProperties, std::size(kMultipleDescriptorProperties)},
};

// The fourth column is a class identifier for strong and weak references and a type identifier for
// other kinds. The number after it is the byte width of an integer or the length of a fixed array,
// and is 0 elsewhere. The last column is a hand-written count that must match the arrays in its
// row, as it bounds the reads from them. Every type a property uses needs a row, and identifiers
// must not repeat: linking would take the later row, `findType` the earlier one. Lookups by name
// need the full text, such as "aafUInt32".
const TypeSpec kTypes[] = {
    {TypeKind::Record, "AUID", "01030100-0000-0000-060e-2b3401040101", nullptr, 0, false, kAUIDNames, nullptr, kAUIDMembers, 4},
    {TypeKind::Integer, "aafUInt32", "01010300-0000-0000-060e-2b3401040101", nullptr, 4, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Integer, "aafUInt16", "01010200-0000-0000-060e-2b3401040101", nullptr, 2, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::FixedArray, "aafUInt8Array8", "04010800-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 8, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Integer, "aafUInt8", "01010100-0000-0000-060e-2b3401040101", nullptr, 1, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::WeakReference, "ClassDefinitionWeakReference", "05010100-0000-0000-060e-2b3401040101", "0d010101-0201-0000-060e-2b3402060101", 0, false, nullptr, nullptr, kClassDefinitionWeakReferenceTargets, 2},
    {TypeKind::String, "aafString", "01100200-0000-0000-060e-2b3401040101", "01100100-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Character, "aafCharacter", "01100100-0000-0000-060e-2b3401040101", nullptr, 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_PropertyDefinitionStrongReferenceSet", "05050b00-0000-0000-060e-2b3401040101", "05021900-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_PropertyDefinitionStrongReference", "05021900-0000-0000-060e-2b3401040101", "0d010101-0202-0000-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Enumeration, "Boolean", "01040100-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kBooleanNames, kBooleanValues, nullptr, 2},
    {TypeKind::Integer, "aafInt16", "01010600-0000-0000-060e-2b3401040101", nullptr, 2, true, nullptr, nullptr, nullptr, 0},
    {TypeKind::Record, "VersionType", "03010300-0000-0000-060e-2b3401040101", nullptr, 0, false, kVersionTypeNames, nullptr, kVersionTypeMembers, 2},
    {TypeKind::Integer, "aafInt8", "01010500-0000-0000-060e-2b3401040101", nullptr, 1, true, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_ContentStorageStrongReference", "05020100-0000-0000-060e-2b3401040101", "0d010101-0101-1800-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_MobStrongReferenceSet", "05050700-0000-0000-060e-2b3401040101", "05021300-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_MobStrongReference", "05021300-0000-0000-060e-2b3401040101", "0d010101-0101-3400-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_TaggedValueStrongReferenceVector", "05060800-0000-0000-060e-2b3401040101", "05021a00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_TaggedValueStrongReference", "05021a00-0000-0000-060e-2b3401040101", "0d010101-0101-3f00-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Indirect, "aafIndirect", "04100300-0000-0000-060e-2b3401040101", nullptr, 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_MobSlotStrongReferenceVector", "05060500-0000-0000-060e-2b3401040101", "05021400-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_MobSlotStrongReference", "05021400-0000-0000-060e-2b3401040101", "0d010101-0101-3800-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_SegmentStrongReference", "05020600-0000-0000-060e-2b3401040101", "0d010101-0101-0300-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::WeakReference, "DataDefinitionWeakReference", "05010300-0000-0000-060e-2b3401040101", "0d010101-0101-1b00-060e-2b3402060101", 0, false, nullptr, nullptr, kDataDefinitionWeakReferenceTargets, 3},
    {TypeKind::Rename, "aafLengthType", "01012002-0000-0000-060e-2b3401040101", "01010800-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Integer, "aafInt64", "01010800-0000-0000-060e-2b3401040101", nullptr, 8, true, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_KLVDataStrongReferenceVector", "05060900-0000-0000-060e-2b3401040101", "05021c00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_KLVDataStrongReference", "05021c00-0000-0000-060e-2b3401040101", "0d010101-0101-4000-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Opaque, "aafOpaque", "04100400-0000-0000-060e-2b3401040101", nullptr, 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::ExtendibleEnumeration, "UsageType", "02020104-0000-0000-060e-2b3401040101", nullptr, 0, false, kUsageTypeNames, nullptr, kUsageTypeValues, 5},
    {TypeKind::Record, "TimeStamp", "03010700-0000-0000-060e-2b3401040101", nullptr, 0, false, kTimeStampNames, nullptr, kTimeStampMembers, 2},
    {TypeKind::Record, "DateStruct", "03010500-0000-0000-060e-2b3401040101", nullptr, 0, false, kDateStructNames, nullptr, kDateStructMembers, 3},
    {TypeKind::Record, "TimeStruct", "03010600-0000-0000-060e-2b3401040101", nullptr, 0, false, kTimeStructNames, nullptr, kTimeStructMembers, 4},
    {TypeKind::Record, "MobIDType", "01030200-0000-0000-060e-2b3401040101", nullptr, 0, false, kMobIDTypeNames, nullptr, kMobIDTypeMembers, 6},
    {TypeKind::FixedArray, "aafUInt8Array12", "04010200-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 12, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_EssenceDataStrongReferenceSet", "05050500-0000-0000-060e-2b3401040101", "05020f00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_EssenceDataStrongReference", "05020f00-0000-0000-060e-2b3401040101", "0d010101-0101-2300-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Stream, "Stream", "04100200-0000-0000-060e-2b3401040101", nullptr, 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_DictionaryStrongReference", "05020200-0000-0000-060e-2b3401040101", "0d010101-0101-2200-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_OperationDefinitionStrongReferenceSet", "05050800-0000-0000-060e-2b3401040101", "05021500-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_OperationDefinitionStrongReference", "05021500-0000-0000-060e-2b3401040101", "0d010101-0101-1c00-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_OperationDefinitionWeakReferenceVector", "05040100-0000-0000-060e-2b3401040101", "05010700-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::WeakReference, "OperationDefinitionWeakReference", "05010700-0000-0000-060e-2b3401040101", "0d010101-0101-1c00-060e-2b3402060101", 0, false, nullptr, nullptr, kOperationDefinitionWeakReferenceTargets, 3},
    {TypeKind::Set, "kAAFTypeID_ParameterDefinitionWeakReferenceSet", "05030e00-0000-0000-060e-2b3401040101", "05010800-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::WeakReference, "ParameterDefinitionWeakReference", "05010800-0000-0000-060e-2b3401040101", "0d010101-0101-1d00-060e-2b3402060101", 0, false, nullptr, nullptr, kParameterDefinitionWeakReferenceTargets, 3},
    {TypeKind::WeakReference, "TypeDefinitionWeakReference", "05010900-0000-0000-060e-2b3401040101", "0d010101-0203-0000-060e-2b3402060101", 0, false, nullptr, nullptr, kTypeDefinitionWeakReferenceTargets, 2},
    {TypeKind::Integer, "aafInt32", "01010700-0000-0000-060e-2b3401040101", nullptr, 4, true, nullptr, nullptr, nullptr, 0},
    {TypeKind::ExtendibleEnumeration, "OperationCategoryType", "02020101-0000-0000-060e-2b3401040101", nullptr, 0, false, kOperationCategoryTypeNames, nullptr, kOperationCategoryTypeValues, 1},
    {TypeKind::Set, "kAAFTypeID_ParameterDefinitionStrongReferenceSet", "05050900-0000-0000-060e-2b3401040101", "05021700-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_ParameterDefinitionStrongReference", "05021700-0000-0000-060e-2b3401040101", "0d010101-0101-1d00-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_DataDefinitionStrongReferenceSet", "05050400-0000-0000-060e-2b3401040101", "05020e00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_DataDefinitionStrongReference", "05020e00-0000-0000-060e-2b3401040101", "0d010101-0101-1b00-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_PluginDefinitionStrongReferenceSet", "05050a00-0000-0000-060e-2b3401040101", "05021800-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_PluginDefinitionStrongReference", "05021800-0000-0000-060e-2b3401040101", "0d010101-0101-1e00-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::ExtendibleEnumeration, "PluginCategoryType", "02020103-0000-0000-060e-2b3401040101", nullptr, 0, false, kPluginCategoryTypeNames, nullptr, kPluginCategoryTypeValues, 3},
    {TypeKind::StrongReference, "kAAFTypeID_NetworkLocatorStrongReference", "05020400-0000-0000-060e-2b3401040101", "0d010101-0101-3200-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_LocatorStrongReferenceVector", "05060400-0000-0000-060e-2b3401040101", "05021200-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_LocatorStrongReference", "05021200-0000-0000-060e-2b3401040101", "0d010101-0101-3100-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_CodecDefinitionStrongReferenceSet", "05050200-0000-0000-060e-2b3401040101", "05020a00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_CodecDefinitionStrongReference", "05020a00-0000-0000-060e-2b3401040101", "0d010101-0101-1f00-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_DataDefinitionWeakReferenceVector", "05040300-0000-0000-060e-2b3401040101", "05010300-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_ContainerDefinitionStrongReferenceSet", "05050300-0000-0000-060e-2b3401040101", "05020c00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_ContainerDefinitionStrongReference", "05020c00-0000-0000-060e-2b3401040101", "0d010101-0101-2000-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_InterpolationDefinitionStrongReferenceSet", "05050600-0000-0000-060e-2b3401040101", "05021100-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_InterpolationDefinitionStrongReference", "05021100-0000-0000-060e-2b3401040101", "0d010101-0101-2100-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_KLVDataDefinitionStrongReferenceSet", "05050d00-0000-0000-060e-2b3401040101", "05022000-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_KLVDataDefinitionStrongReference", "05022000-0000-0000-060e-2b3401040101", "0d010101-0101-4d00-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_TaggedValueDefinitionStrongReferenceSet", "05050e00-0000-0000-060e-2b3401040101", "05022100-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_TaggedValueDefinitionStrongReference", "05022100-0000-0000-060e-2b3401040101", "0d010101-0101-4c00-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_IdentificationStrongReferenceVector", "05060300-0000-0000-060e-2b3401040101", "05021000-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_IdentificationStrongReference", "05021000-0000-0000-060e-2b3401040101", "0d010101-0101-3000-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Record, "ProductVersion", "03010200-0000-0000-060e-2b3401040101", nullptr, 0, false, kProductVersionNames, nullptr, kProductVersionMembers, 5},
    {TypeKind::Enumeration, "ProductReleaseType", "02010101-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kProductReleaseTypeNames, kProductReleaseTypeValues, nullptr, 6},
    {TypeKind::Set, "AUIDSet", "04030100-0000-0000-060e-2b3401040101", "01030100-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Enumeration, "FadeType", "02010107-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kFadeTypeNames, kFadeTypeValues, nullptr, 3},
    {TypeKind::Record, "Rational", "03010100-0000-0000-060e-2b3401040101", nullptr, 0, false, kRationalNames, nullptr, kRationalMembers, 2},
    {TypeKind::StrongReference, "kAAFTypeID_EssenceDescriptorStrongReference", "05020300-0000-0000-060e-2b3401040101", "0d010101-0101-2400-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Rename, "aafPositionType", "01012001-0000-0000-060e-2b3401040101", "01010800-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_ComponentStrongReferenceVector", "05060100-0000-0000-060e-2b3401040101", "05020b00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_ComponentStrongReference", "05020b00-0000-0000-060e-2b3401040101", "0d010101-0101-0200-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "aafUInt32Array", "04010900-0000-0000-060e-2b3401040101", "01010300-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Enumeration, "TapeFormatType", "02010102-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kTapeFormatTypeNames, kTapeFormatTypeValues, nullptr, 7},
    {TypeKind::Enumeration, "TapeCaseType", "02010104-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kTapeCaseTypeNames, kTapeCaseTypeValues, nullptr, 8},
    {TypeKind::Enumeration, "VideoSignalType", "02010103-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kVideoSignalTypeNames, kVideoSignalTypeValues, nullptr, 3},
    {TypeKind::WeakReference, "ContainerDefinitionWeakReference", "05010200-0000-0000-060e-2b3401040101", "0d010101-0101-2000-060e-2b3402060101", 0, false, nullptr, nullptr, kContainerDefinitionWeakReferenceTargets, 3},
    {TypeKind::WeakReference, "CodecDefinitionWeakReference", "05010b00-0000-0000-060e-2b3401040101", "0d010101-0101-1f00-060e-2b3402060101", 0, false, nullptr, nullptr, kCodecDefinitionWeakReferenceTargets, 3},
    {TypeKind::ExtendibleEnumeration, "TransferCharacteristicType", "02020102-0000-0000-060e-2b3401040101", nullptr, 0, false, kTransferCharacteristicTypeNames, nullptr, kTransferCharacteristicTypeValues, 15},
    {TypeKind::ExtendibleEnumeration, "CodingEquationsType", "02020106-0000-0000-060e-2b3401040101", nullptr, 0, false, kCodingEquationsTypeNames, nullptr, kCodingEquationsTypeValues, 4},
    {TypeKind::ExtendibleEnumeration, "ColorPrimariesType", "02020105-0000-0000-060e-2b3401040101", nullptr, 0, false, kColorPrimariesTypeNames, nullptr, kColorPrimariesTypeValues, 7},
    {TypeKind::Enumeration, "LayoutType", "02010108-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kLayoutTypeNames, kLayoutTypeValues, nullptr, 5},
    {TypeKind::Enumeration, "FieldNumber", "02010121-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kFieldNumberNames, kFieldNumberValues, nullptr, 3},
    {TypeKind::Enumeration, "AlphaTransparencyType", "02010120-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kAlphaTransparencyTypeNames, kAlphaTransparencyTypeValues, nullptr, 2},
    {TypeKind::VariableArray, "aafInt32Array", "04010300-0000-0000-060e-2b3401040101", "01010700-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Enumeration, "SignalStandardType", "02010127-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kSignalStandardTypeNames, kSignalStandardTypeValues, nullptr, 7},
    {TypeKind::Enumeration, "ColorSitingType", "02010105-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kColorSitingTypeNames, kColorSitingTypeValues, nullptr, 8},
    {TypeKind::Enumeration, "ElectroSpatialFormulation", "02010122-0000-0000-060e-2b3401040101", "01010100-0000-0000-060e-2b3401040101", 0, false, kElectroSpatialFormulationNames, kElectroSpatialFormulationValues, nullptr, 9},
    {TypeKind::Set, "kAAFTypeID_ClassDefinitionStrongReferenceSet", "05050100-0000-0000-060e-2b3401040101", "05020900-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_ClassDefinitionStrongReference", "05020900-0000-0000-060e-2b3401040101", "0d010101-0201-0000-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::Set, "kAAFTypeID_TypeDefinitionStrongReferenceSet", "05050c00-0000-0000-060e-2b3401040101", "05021b00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_TypeDefinitionStrongReference", "05021b00-0000-0000-060e-2b3401040101", "0d010101-0203-0000-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "aafAUIDArray", "04010600-0000-0000-060e-2b3401040101", "01030100-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "aafInt64Array", "04010400-0000-0000-060e-2b3401040101", "01010800-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_TypeDefinitionWeakReferenceVector", "05040200-0000-0000-060e-2b3401040101", "05010900-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::VariableArray, "kAAFTypeID_FileDescriptorStrongReferenceVector", "05060b00-0000-0000-060e-2b3401040101", "05021d00-0000-0000-060e-2b3401040101", 0, false, nullptr, nullptr, nullptr, 0},
    {TypeKind::StrongReference, "kAAFTypeID_FileDescriptorStrongReference", "05021d00-0000-0000-060e-2b3401040101", "0d010101-0101-2500-060e-2b3402060101", 0, false, nullptr, nullptr, nullptr, 0},
};
// clang-format on

}  // namespace

// The tables have internal linkage, so this function and the next are the only way to them. The
// span takes its length from the array, so a new class row is picked up without another change.
std::span<const ClassSpec> builtinClasses() { return kClasses; }
// The span refers to static storage and stays valid for the whole run. Texts and identifiers are
// copied into the model when it is built, so changing the model's form does not touch these rows.
std::span<const TypeSpec> builtinTypes() { return kTypes; }

}  // namespace aaf::model
