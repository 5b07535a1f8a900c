// The two translation catalogues: exactly the keys the interface asks for, in the
// context "sync", with the texts that other code takes apart or relies on.

#include "app_test_support.h"

#include <QFile>
#include <QSet>
#include <QRegularExpression>
#include <QTranslator>
#include <QtEndian>

#include <map>

#include "resources.h"

namespace {

// Every key of the English catalogue; the Chinese one holds all but "install_uninstall_text".
const char* const kKeys[] = {
    "setting_about_no_service",
    "setting_feedback_no_service",
    "update_no_download_page",
    "home_import_failed_file",
    "home_import_failed_files",
    "player_file_cannot_play",
    "data_folder_not_writable",
    "setting_save_failed",
    "file_name_only_dots",
    "navigation_bar_about_copyright",
    "navigation_bar_file",
    "navigation_bar_file_edit",
    "navigation_bar_file_edit_all_atc",
    "navigation_bar_file_edit_all_audio",
    "navigation_bar_file_edit_all_video",
    "navigation_bar_file_edit_copy",
    "navigation_bar_file_edit_delete",
    "navigation_bar_file_edit_group",
    "navigation_bar_file_edit_read_tc",
    "navigation_bar_file_edit_sync_set",
    "navigation_bar_file_export_aaf",
    "navigation_bar_file_export_xml",
    "navigation_bar_file_help",
    "navigation_bar_file_help_feedback",
    "navigation_bar_file_help_sync",
    "navigation_bar_file_help_update",
    "navigation_bar_file_import",
    "navigation_bar_file_window",
    "navigation_bar_file_window_defaut",
    "navigation_bar_file_window_hide",
    "navigation_bar_file_window_position",
    "navigation_bar_file_window_show",
    "navigation_bar_sync",
    "navigation_bar_sync_hide",
    "navigation_bar_sync_logout",
    "navigation_bar_sync_setting",
    "navigation_bar_sync_show",
    "home_export",
    "home_file_audio",
    "home_file_audiotc",
    "home_file_filetc",
    "home_file_video",
    "home_import",
    "home_import_exception_auto_allocate",
    "home_import_exception_file",
    "home_import_exception_group",
    "home_import_exception_tips",
    "home_import_exception_title",
    "home_import_exception_unsynced",
    "home_import_tips",
    "home_nofile_tip",
    "home_nosync_tip",
    "home_read_audio_tc",
    "home_settings",
    "home_smart_sync",
    "home_switch_grid",
    "home_switch_list",
    "home_sync_info",
    "home_track_keep_audio_tips",
    "home_track_zoom",
    "home_userbits",
    "files_edit_import",
    "files_edit_read_timecode",
    "files_edit_remove",
    "files_edit_set_audio",
    "files_edit_set_offset",
    "files_edit_set_offset_framerate",
    "files_edit_set_offset_frames",
    "files_edit_set_offset_remove",
    "files_edit_set_offset_seconds",
    "files_edit_set_offset_set",
    "files_edit_show_info",
    "files_edit_sync_group",
    "files_edit_sync_source",
    "setting_about",
    "setting_about_btn_update",
    "setting_about_lastest_version",
    "setting_about_new_version",
    "setting_btn_done",
    "setting_btn_reset",
    "setting_codec_metadata_all_tracks",
    "setting_codec_metadata_title",
    "setting_codec_metadata_tracks_12",
    "setting_codec_metadata_tracks_14",
    "setting_codec_metadata_tracks_18",
    "setting_codec_mxf_import_title",
    "setting_codec_red_importer_title",
    "setting_codec_support_title",
    "setting_codec_video_formats_title",
    "setting_contact_email",
    "setting_contact_email_text",
    "setting_export",
    "setting_export__metadata_title",
    "setting_export__name_title",
    "setting_export_add_sync_info",
    "setting_export_final_cut_content",
    "setting_export_final_cut_title",
    "setting_export_metadata_tips",
    "setting_export_sync_clips_title",
    "setting_feedback",
    "setting_feedback_btn_submit",
    "setting_feedback_encountered_issue",
    "setting_feedback_picture_limit_5mb",
    "setting_feedback_picture_upload_failed",
    "setting_feedback_picture_uploading",
    "setting_feedback_problem_description",
    "setting_feedback_problem_description_text",
    "setting_feedback_problem_upload_pictures",
    "setting_feedback_submit_failed_toast",
    "setting_feedback_submit_success_popup",
    "setting_feedback_usage_suggestion",
    "setting_import",
    "setting_import_audio_shift_content",
    "setting_import_audio_shift_tilel",
    "setting_import_audiotc_content",
    "setting_import_audiotc_tilel",
    "setting_language",
    "setting_language_auto",
    "setting_language_changing",
    "setting_metadata_choose_audio_only",
    "setting_metadata_choose_merge",
    "setting_metadata_choose_none_audio",
    "setting_metadata_choose_none_vedio",
    "setting_metadata_choose_video_only",
    "setting_metadata_choose_video_reel",
    "setting_name_choose_audio",
    "setting_name_choose_audio_video",
    "setting_name_choose_video",
    "setting_name_choose_video_audio",
    "setting_other_options_content",
    "setting_other_options_title",
    "setting_personal_titel",
    "setting_privacy_auto_tip",
    "setting_privacy_privacy_policy",
    "setting_privacy_setting",
    "setting_privacy_user_plan",
    "setting_support",
    "setting_sync_behavior",
    "setting_sync_behavior_auto_groups",
    "setting_sync_behavior_mode",
    "setting_sync_behavior_mode_tips",
    "setting_sync_titel",
    "sync_rac_algorithm",
    "sync_rac_btn_rtimecode",
    "sync_rac_channel",
    "sync_rac_framerate",
    "sync_rac_offset",
    "sync_rac_range",
    "sync_rac_titel_selected",
    "sync_rac_track",
    "sync_tc_date",
    "sync_tc_only",
    "sync_tc_sounddroll",
    "sync_tc_ubits",
    "sync_ubit_confirm",
    "sync_ubit_titel",
    "xml_audio_format",
    "xml_cancel",
    "xml_export",
    "xml_filename",
    "xml_frame_rate",
    "xml_resolution_auto",
    "xml_resolution_custom",
    "xml_resolution_height",
    "xml_resolution_invalid",
    "xml_resolution_premiere_limit",
    "xml_resolution_source",
    "xml_resolution_width",
    "xml_tag",
    "xml_video_format",
    "xml_where",
    "xml_xml_tips",
    "xml_xml_tips_more_content",
    "xml_xml_tips_more_title",
    "export_tags_blue",
    "export_tags_green",
    "export_tags_grey",
    "export_tags_no",
    "export_tags_orange",
    "export_tags_purple",
    "export_tags_red",
    "export_tags_yellow",
    "export_wait_btn_ok",
    "export_wait_information",
    "export_wait_more_file",
    "export_wait_more_path",
    "export_wait_more_software",
    "export_wait_titel",
    "update_failed",
    "update_new_version_contant",
    "update_new_version_title",
    "update_now_btn",
    "update_page_btn_close",
    "update_page_btn_reopen",
    "update_page_btn_retry",
    "update_page_progress",
    "update_page_title",
    "update_succeed",
    "install_download_btn_install",
    "install_download_space_available",
    "install_download_space_required",
    "install_download_to",
    "install_install_failed",
    "install_install_failed_cancel",
    "install_install_failed_retry",
    "install_install_loading",
    "install_install_success",
    "install_install_success_close",
    "install_install_success_open",
    "install_popup_title",
    "install_privacy_policy_agree",
    "install_privacy_policy_btn_agree",
    "install_privacy_policy_btn_back",
    "install_privacy_policy_plan",
    "install_privacy_policy_title",
    "install_uninstall_btn_continue",
    "install_uninstall_btn_reexperience",
    "install_uninstall_contact_us",
    "install_uninstall_failed_cancel",
    "install_uninstall_loading",
    "install_uninstall_success_text",
    "install_uninstall_success_title",
    "install_uninstall_text",
    "install_uninstall_title",
    "install_welcome_title",
    "aaf_type",
    "analyzing_media",
    "app_already_running",
    "app_name",
    "btn_no",
    "btn_yes",
    "close_program_tips",
    "current_version_new",
    "feedback_tips",
    "files_analyzed",
    "instance_app_already_running",
    "language_changing_success",
    "privacy_plan_close_toast",
    "privacy_plan_open_toast",
    "version_tips",
};

// The result of read_catalogue. After a failed read it may hold the language and the messages met
// up to that point, so readable has to be checked before the rest is relied on.
struct Catalogue {
    QString language;
    // A message without a comment still ends with the separator, as in "sync|home_export|". A
    // repeated entry replaces the earlier one.
    std::map<QString, QString> texts;  // "context|source|comment" -> translation
    // Becomes true only when the walk over the sections has run to its end; every early return
    // leaves it false.
    bool readable = false;
};

// The caller must make sure that four bytes can be read at p. They need no particular alignment.
quint32 be32(const uchar* p) { return qFromBigEndian<quint32>(p); }

// Reads a compiled catalogue the way Qt lays it out: tagged sections, and in the
// message section records of tagged fields ending with an end tag.
Catalogue read_catalogue(const QString& path)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return catalogue;
    const QByteArray bytes = file.readAll();
    // The signature that a compiled catalogue starts with; the sections follow directly after
    // these 16 bytes.
    static const uchar magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                    0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    // The size is tested first, so that memcmp never reads past the end of a short file.
    if (bytes.size() < 16 || memcmp(bytes.constData(), magic, 16) != 0) return catalogue;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    qsizetype at = 16;
    // A section header takes five bytes, one for the tag and four for the length, so the walk
    // stops when fewer remain.
    while (at + 5 <= bytes.size()) {
        const uchar tag = data[at];
        const quint32 length = be32(data + at + 1);
        const uchar* section = data + at + 5;
        // A section that claims more bytes than the file has left ends the read as a failure. The
        // length is widened before the addition so that a huge value cannot wrap round.
        if (at + 5 + qsizetype(length) > bytes.size()) return catalogue;
        // This section is plain text without a terminator, so its length is passed along.
        if (tag == 0xa7) catalogue.language = QString::fromLatin1(reinterpret_cast<const char*>(section), length);
        // Sections with other tags are not looked into; the step at the end of the loop passes
        // over them by their length.
        if (tag == 0x69) {
            // Counts bytes within the section, not within the file. Each branch below has to move
            // it past exactly the field it handled, or the next tag is read from the wrong place.
            quint32 m = 0;
            QString translation, source, context, comment;
            while (m < length) {
                const uchar field = section[m++];
                if (field == 1) {  // end of one message
                    // The end tag carries no data. It files what the fields before it gathered,
                    // whatever order they came in.
                    catalogue.texts[context + '|' + source + '|' + comment] = translation;
                    // Without this reset, a message that lacks a field, such as the comment, would
                    // inherit the one of the message before.
                    translation = source = context = comment = QString();
                    continue;
                }
                // Has no length in front, unlike the fields below, so it must be handled before a
                // length is read.
                if (field == 5) {  // obsolete field of four bytes
                    m += 4;
                    continue;
                }
                // The remaining fields start with a four byte length, and n bytes of content
                // follow.
                const quint32 n = be32(section + m);
                m += 4;
                if (field == 3) {
                    // This length stands for a missing translation and no content follows it, so m
                    // stays where it is. The text then remains empty, which the key test reports.
                    if (n != 0xFFFFFFFFu) {
                        QString text;
                        // The translation is stored as UTF-16 with the high byte first, so two
                        // bytes make one unit: 0x00 0x46 gives 0x0046, the letter F. The text
                        // "File" therefore has n = 8 and takes four rounds. The condition k + 1 <
                        // n keeps the second byte of a pair inside the field.
                        for (quint32 k = 0; k + 1 < n; k += 2)
                            text += QChar(char16_t((section[m + k] << 8) | section[m + k + 1]));
                        translation = text;
                        m += n;
                    }
                } else if (field == 6 || field == 7 || field == 8) {
                    // Source, context and comment are stored as UTF-8, unlike the translation. The
                    // field number then picks the variable that receives the text: 6 the source, 7
                    // the context and 8 the comment.
                    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(section + m), n);
                    (field == 6 ? source : field == 7 ? context : comment) = text;
                    m += n;
                } else {
                    // The size of an unknown field is unknown too, so the reader cannot step over
                    // it and gives up with readable still false.
                    return catalogue;  // a field this reader does not know
                }
            }
        }
        // Moves past the five header bytes and the content: a section at 16 with a length of 10 is
        // followed by one at 31.
        at += 5 + length;
    }
    catalogue.readable = true;
    return catalogue;
}

// Builds the entries in the form read_catalogue uses for its map, with the separator after the key
// and an empty comment, so that the two sets can be compared directly.
QSet<QString> expected_entries(bool chinese)
{
    QSet<QString> entries;
    // Keys are compared letter for letter, so spellings such as "setting_personal_titel" must stay
    // as the catalogues have them. Their order does not matter, as they end up in a set.
    for (const char* key : kKeys) {
        // The one key that the Chinese catalogue lacks; the test of missing keys checks what a
        // lookup of it gives.
        if (chinese && QLatin1String(key) == QLatin1String("install_uninstall_text")) continue;
        entries.insert(QStringLiteral("sync|") + QString::fromLatin1(key) + QStringLiteral("|"));
    }
    return entries;
}

class Catalogues : public ::testing::Test {
protected:
    // The catalogues are opened under ":/i18n", so the resources have to be registered before the
    // first test of the suite reads them.
    static void SetUpTestSuite() { clavory::register_resources(); }

    // Asks the given translator directly, without installing it, so the English and Chinese texts
    // can be compared side by side. A missing key gives an empty string here, not the key itself
    // as QCoreApplication::translate does.
    static QString text(const QTranslator& translator, const char* key)
    {
        return translator.translate("sync", key);
    }
};

TEST_F(Catalogues, HoldExactlyTheKeysInTheSyncContext)
{
    const struct {
        const char* path;
        const char* language;
        bool chinese;
    } cases[] = {{":/i18n/language.en-US.qm", "en-US", false}, {":/i18n/language.zh-CN.qm", "zh-CN", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Catalogue catalogue = read_catalogue(QString::fromLatin1(c.path));
        // Stops the test here, since after a partial read nearly every key could be reported as
        // missing.
        ASSERT_TRUE(catalogue.readable);
        EXPECT_EQ(catalogue.language, QString::fromLatin1(c.language));
        QSet<QString> found;
        for (const auto& [entry, translation] : catalogue.texts) {
            found.insert(entry);
            // Having the key is not enough: an entry whose translation is absent or empty is a
            // failure too.
            EXPECT_FALSE(translation.isEmpty()) << entry.toStdString();
        }
        const QSet<QString> expected = expected_entries(c.chinese);
        // Taking the difference in both directions names each wrong entry, where comparing the
        // sets would only show that they differ.
        for (const QString& extra : found - expected) ADD_FAILURE() << "unexpected entry " << extra.toStdString();
        for (const QString& missing : expected - found) ADD_FAILURE() << "missing entry " << missing.toStdString();

        // Loads the same file with Qt's own reader as well, so the check does not rest on
        // read_catalogue alone.
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(c.path)));
        EXPECT_EQ(translator.language(), QString::fromLatin1(c.language));
    }
}

TEST_F(Catalogues, TextsOtherCodeReliesOn)
{
    QTranslator english;
    QTranslator chinese;
    ASSERT_TRUE(english.load(":/i18n/language.en-US.qm"));
    ASSERT_TRUE(chinese.load(":/i18n/language.zh-CN.qm"));

    // The texts are compared exactly, including the space at the end of "Clavory " and the two
    // spaces in "Read  Timecode". Characters beyond ASCII are written as hex escapes of their
    // UTF-8 bytes. Such an escape runs on over any hex digits that follow, so a text continuing
    // with a letter from a to f would need the literal split; the "s" of "supports" ends it.
    const struct {
        const char* key;
        const char* english;
    } cases[] = {
        {"app_name", "Clavory "},
        {"install_download_to", "Download to: "},
        {"sync_rac_btn_rtimecode", "Read  Timecode"},
        {"navigation_bar_file", "File"},
        {"navigation_bar_sync", "About Clavory"},
        {"navigation_bar_sync_setting", "Personal and System Settings"},
        {"app_already_running", "Application already running"},
        {"instance_app_already_running", "One instance of the application is already running"},
        {"home_import_exception_group", "Group"},
        {"setting_personal_titel", "Personal & System"},
        {"version_tips", "Version\xEF\xBC\x9A"},
        {"home_import_tips", "Drop your files here\xEF\xBC\x8Csupports video and audio file import"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The expected bytes are UTF-8, so a Latin-1 conversion would turn each of the escaped
        // bytes into a character of its own.
        EXPECT_EQ(text(english, c.key), QString::fromUtf8(c.english));
    }
    EXPECT_EQ(text(chinese, "home_import_exception_group"), QString::fromUtf8("群组"));
    EXPECT_EQ(text(chinese, "navigation_bar_file"), QString::fromUtf8("文件"));
    EXPECT_TRUE(text(chinese, "navigation_bar_sync").contains("Clavory"));
    // Unlike the English name, the Chinese one has no space at its end.
    EXPECT_FALSE(text(chinese, "app_name").endsWith(' '));

    // Line breaks are stored as backslash and n, for the showing code to replace.
    for (const char* key : {"setting_export_metadata_tips", "setting_feedback_problem_description_text"}) {
        SCOPED_TRACE(key);
        // The C++ literal "\\n" is two characters, a backslash and an n. The last check of this
        // loop makes sure that the English text holds no real line break as well.
        EXPECT_TRUE(text(english, key).contains("\\n"));
        EXPECT_TRUE(text(chinese, key).contains("\\n"));
        EXPECT_FALSE(text(english, key).contains('\n'));
    }
    // Checked in English only, because the Chinese catalogue does not have this key.
    EXPECT_TRUE(text(english, "install_uninstall_text").contains("\\n"));

    // The only rich text carries one link.
    EXPECT_EQ(text(english, "feedback_tips").count("<a href=\"https://"), 1);
    EXPECT_EQ(text(chinese, "feedback_tips").count("<a href=\"https://"), 1);
}

// No text carries a placeholder: values are joined to the texts in code.
TEST_F(Catalogues, NoTextCarriesAPlaceholder)
{
    for (const char* path : {":/i18n/language.en-US.qm", ":/i18n/language.zh-CN.qm"}) {
        SCOPED_TRACE(path);
        // Binding the loop to the member keeps the temporary catalogue alive until the loop ends.
        for (const auto& [entry, translation] : read_catalogue(QString::fromLatin1(path)).texts) {
            // Finds %1 and other numbered places, %n, %s, %d and a pair of empty braces. A percent
            // sign on its own passes, as in "50 %" or "100%.", because none of the listed
            // characters follows it.
            EXPECT_FALSE(translation.contains(QRegularExpression(R"(%\d|%n|\{\}|%s|%d)")))
                << entry.toStdString();
        }
    }
}

TEST_F(Catalogues, MissingKeysComeBackAsTheKey)
{
    // The first key exists in English only; the others are in neither catalogue, including one
    // that is a whole phrase and not a key name.
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {":/i18n/language.zh-CN.qm", "install_uninstall_text"},
        {":/i18n/language.en-US.qm", "xml_export_failed"},
        {":/i18n/language.zh-CN.qm", "xml_export_failed"},
        {":/i18n/language.en-US.qm", "select an export location"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.key);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(c.path)));
        // The fallback to the key belongs to QCoreApplication::translate, which searches the
        // installed translators and returns the source text when none of them has it. The
        // translator must therefore be installed, not asked directly as text() does.
        ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
        // Holds only while no other installed translator knows the key.
        EXPECT_EQ(QCoreApplication::translate("sync", c.key), QString::fromLatin1(c.key));
        // Removed at the end of each round so that the next case searches its own catalogue alone.
        QCoreApplication::removeTranslator(&translator);
    }
}

}  // namespace

CLAVORY_APP_TEST_MAIN_WITHOUT_CATALOGUE()
