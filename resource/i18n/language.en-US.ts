<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en-US" sourcelanguage="en-US">
<context>
    <name>sync</name>
    <message>
        <source>aaf_type</source>
        <translation>AAF Type</translation>
    </message>
    <message>
        <source>analyzing_media</source>
        <translation>Analyzing media</translation>
    </message>
    <message>
        <source>app_already_running</source>
        <translation>Application already running</translation>
    </message>
    <message>
        <source>app_name</source>
        <translation>Clavory </translation>
    </message>
    <message>
        <source>btn_no</source>
        <translation>No</translation>
    </message>
    <message>
        <source>btn_yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>close_program_tips</source>
        <translation>Are you sure you want to quit?</translation>
    </message>
    <message>
        <source>current_version_new</source>
        <translation>You are on the latest version.</translation>
    </message>
    <message>
        <source>export_tags_blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>export_tags_green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>export_tags_grey</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>export_tags_no</source>
        <translation>No Tags</translation>
    </message>
    <message>
        <source>export_tags_orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>export_tags_purple</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>export_tags_red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>export_tags_yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>export_wait_btn_ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>export_wait_information</source>
        <translation>Detailed Information</translation>
    </message>
    <message>
        <source>export_wait_more_file</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>export_wait_more_path</source>
        <translation>Export path</translation>
    </message>
    <message>
        <source>export_wait_more_software</source>
        <translation>Target software</translation>
    </message>
    <message>
        <source>export_wait_titel</source>
        <translation>Exporting</translation>
    </message>
    <message>
        <source>feedback_tips</source>
        <translation>Check the &lt;a href="https://example.org/support/userguide/introduction" style="color: rgba(255, 191, 0, 1); text-decoration: none;"&gt;User Guide&lt;/a&gt; first if you are not sure whether there is the feature.</translation>
    </message>
    <message>
        <source>files_analyzed</source>
        <translation>files analyzed</translation>
    </message>
    <message>
        <source>files_edit_import</source>
        <translation>Import Files</translation>
    </message>
    <message>
        <source>files_edit_read_timecode</source>
        <translation>Read Audio Timecode</translation>
    </message>
    <message>
        <source>files_edit_remove</source>
        <translation>Remove Files</translation>
    </message>
    <message>
        <source>files_edit_set_audio</source>
        <translation>Set Audio</translation>
    </message>
    <message>
        <source>files_edit_set_offset</source>
        <translation>Set Offset</translation>
    </message>
    <message>
        <source>files_edit_set_offset_framerate</source>
        <translation>Framerate</translation>
    </message>
    <message>
        <source>files_edit_set_offset_frames</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>files_edit_set_offset_remove</source>
        <translation>Remove Current</translation>
    </message>
    <message>
        <source>files_edit_set_offset_seconds</source>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>files_edit_set_offset_set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>files_edit_show_info</source>
        <translation>Show Info</translation>
    </message>
    <message>
        <source>files_edit_sync_group</source>
        <translation>Set Sync Group</translation>
    </message>
    <message>
        <source>files_edit_sync_source</source>
        <translation>Set Sync Source</translation>
    </message>
    <message>
        <source>home_export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>home_file_audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>home_file_audiotc</source>
        <translation>Audio TC</translation>
    </message>
    <message>
        <source>home_file_filetc</source>
        <translation>File TC</translation>
    </message>
    <message>
        <source>home_file_video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>home_import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>home_import_exception_auto_allocate</source>
        <translation>Automatically allocate</translation>
    </message>
    <message>
        <source>home_import_exception_file</source>
        <translation>Conflicting materials</translation>
    </message>
    <message>
        <source>home_import_exception_group</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>home_import_exception_tips</source>
        <translation>The material cannot be synchronized at the moment. Please modify the group and try to synchronize it again</translation>
    </message>
    <message>
        <source>home_import_exception_title</source>
        <translation>The synced materials have conflicting timecodes. Auto-assign conflicting materials to different groups?</translation>
    </message>
    <message>
        <source>home_import_exception_unsynced</source>
        <translation>Unsynced materials</translation>
    </message>
    <message>
        <source>home_import_tips</source>
        <translation>Drop your files here，supports video and audio file import</translation>
    </message>
    <message>
        <source>home_nofile_tip</source>
        <translation>Please import the file first before proceeding with the operation.</translation>
    </message>
    <message>
        <source>home_nosync_tip</source>
        <translation>Please synchronize the file first before exporting.</translation>
    </message>
    <message>
        <source>home_read_audio_tc</source>
        <translation>Identify A-TC</translation>
    </message>
    <message>
        <source>home_settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>home_smart_sync</source>
        <translation>Smart Sync</translation>
    </message>
    <message>
        <source>home_switch_grid</source>
        <translation>Switch to Grid View</translation>
    </message>
    <message>
        <source>home_switch_list</source>
        <translation>Switch to List View</translation>
    </message>
    <message>
        <source>home_sync_info</source>
        <translation>Sync info</translation>
    </message>
    <message>
        <source>home_track_keep_audio_tips</source>
        <translation>Enable Camera Audio</translation>
    </message>
    <message>
        <source>home_track_zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>home_userbits</source>
        <translation>User Bits</translation>
    </message>
    <message>
        <source>install_download_btn_install</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>install_download_space_available</source>
        <translation>Available space: </translation>
    </message>
    <message>
        <source>install_download_space_required</source>
        <translation>Required space: </translation>
    </message>
    <message>
        <source>install_download_to</source>
        <translation>Download to: </translation>
    </message>
    <message>
        <source>install_install_failed</source>
        <translation>Installation failed</translation>
    </message>
    <message>
        <source>install_install_failed_cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>install_install_failed_retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>install_install_loading</source>
        <translation>Installing...</translation>
    </message>
    <message>
        <source>install_install_success</source>
        <translation>Installation complete</translation>
    </message>
    <message>
        <source>install_install_success_close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>install_install_success_open</source>
        <translation>Open Now</translation>
    </message>
    <message>
        <source>install_popup_title</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>install_privacy_policy_agree</source>
        <translation>I have read and agree to the Privacy Policy</translation>
    </message>
    <message>
        <source>install_privacy_policy_btn_agree</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>install_privacy_policy_btn_back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>install_privacy_policy_plan</source>
        <translation>Join the User Experience Program</translation>
    </message>
    <message>
        <source>install_privacy_policy_title</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>install_uninstall_btn_continue</source>
        <translation>Continue Uninstalling</translation>
    </message>
    <message>
        <source>install_uninstall_btn_reexperience</source>
        <translation>Keep Using</translation>
    </message>
    <message>
        <source>install_uninstall_contact_us</source>
        <translation>Contact Us</translation>
    </message>
    <message>
        <source>install_uninstall_failed_cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>install_uninstall_loading</source>
        <translation>Uninstalling...</translation>
    </message>
    <message>
        <source>install_uninstall_success_text</source>
        <translation>The application has been removed from this computer.</translation>
    </message>
    <message>
        <source>install_uninstall_success_title</source>
        <translation>Uninstall complete</translation>
    </message>
    <message>
        <source>install_uninstall_text</source>
        <translation>Are you sure you want to uninstall?\nYour settings and logs will be removed as well.</translation>
    </message>
    <message>
        <source>install_uninstall_title</source>
        <translation>Uninstall</translation>
    </message>
    <message>
        <source>install_welcome_title</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>instance_app_already_running</source>
        <translation>One instance of the application is already running</translation>
    </message>
    <message>
        <source>language_changing_success</source>
        <translation>Language changed</translation>
    </message>
    <message>
        <source>navigation_bar_about_copyright</source>
        <translation>Copyright © Clavory. All rights reserved.</translation>
    </message>
    <message>
        <source>navigation_bar_file</source>
        <translation>File</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit_all_atc</source>
        <translation>Select All A-TC</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit_all_audio</source>
        <translation>Select All Audio</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit_all_video</source>
        <translation>Select All Video</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit_copy</source>
        <translation>Copy Timecode</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit_delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit_group</source>
        <translation>Create New Group</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit_read_tc</source>
        <translation>Read A-TC</translation>
    </message>
    <message>
        <source>navigation_bar_file_edit_sync_set</source>
        <translation>Sync Settings</translation>
    </message>
    <message>
        <source>navigation_bar_file_export_aaf</source>
        <translation>Export AAF</translation>
    </message>
    <message>
        <source>navigation_bar_file_export_xml</source>
        <translation>Export XML</translation>
    </message>
    <message>
        <source>navigation_bar_file_help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>navigation_bar_file_help_feedback</source>
        <translation>Provide Feedback</translation>
    </message>
    <message>
        <source>navigation_bar_file_help_sync</source>
        <translation>Clavory Help</translation>
    </message>
    <message>
        <source>navigation_bar_file_help_update</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>navigation_bar_file_import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>navigation_bar_file_window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>navigation_bar_file_window_defaut</source>
        <translation>Default Window</translation>
    </message>
    <message>
        <source>navigation_bar_file_window_hide</source>
        <translation>Hide Toolbar</translation>
    </message>
    <message>
        <source>navigation_bar_file_window_position</source>
        <translation>Restore Default Window Position</translation>
    </message>
    <message>
        <source>navigation_bar_file_window_show</source>
        <translation>Show Toolbar</translation>
    </message>
    <message>
        <source>navigation_bar_sync</source>
        <translation>About Clavory</translation>
    </message>
    <message>
        <source>navigation_bar_sync_hide</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>navigation_bar_sync_logout</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>navigation_bar_sync_setting</source>
        <translation>Personal and System Settings</translation>
    </message>
    <message>
        <source>navigation_bar_sync_show</source>
        <translation>Show All</translation>
    </message>
    <message>
        <source>privacy_plan_close_toast</source>
        <translation>You have left the User Experience Program</translation>
    </message>
    <message>
        <source>privacy_plan_open_toast</source>
        <translation>You have joined the User Experience Program</translation>
    </message>
    <message>
        <source>setting_about</source>
        <translation>About</translation>
    </message>
    <message>
        <source>setting_about_btn_update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>setting_about_lastest_version</source>
        <translation>Currently the latest version.</translation>
    </message>
    <message>
        <source>setting_about_new_version</source>
        <translation>Discover new version</translation>
    </message>
    <message>
        <source>setting_btn_done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>setting_btn_reset</source>
        <translation>Reset to defaults</translation>
    </message>
    <message>
        <source>setting_codec_metadata_all_tracks</source>
        <translation>Import All Tracks</translation>
    </message>
    <message>
        <source>setting_codec_metadata_title</source>
        <translation>Audio Tracks</translation>
    </message>
    <message>
        <source>setting_codec_metadata_tracks_12</source>
        <translation>Import Tracks 1-2</translation>
    </message>
    <message>
        <source>setting_codec_metadata_tracks_14</source>
        <translation>Import Tracks 1-4</translation>
    </message>
    <message>
        <source>setting_codec_metadata_tracks_18</source>
        <translation>Import Tracks 1-8</translation>
    </message>
    <message>
        <source>setting_codec_mxf_import_title</source>
        <translation>MXF Importer</translation>
    </message>
    <message>
        <source>setting_codec_red_importer_title</source>
        <translation>R3D Importer</translation>
    </message>
    <message>
        <source>setting_codec_support_title</source>
        <translation>Codec Support</translation>
    </message>
    <message>
        <source>setting_codec_video_formats_title</source>
        <translation>Pro Video Formats</translation>
    </message>
    <message>
        <source>setting_contact_email</source>
        <translation>Contact email</translation>
    </message>
    <message>
        <source>setting_contact_email_text</source>
        <translation>We will reply to you through this account.</translation>
    </message>
    <message>
        <source>setting_export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>setting_export__metadata_title</source>
        <translation>Metadata</translation>
    </message>
    <message>
        <source>setting_export__name_title</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>setting_export_add_sync_info</source>
        <translation>Add sync info suffix(synced, …)</translation>
    </message>
    <message>
        <source>setting_export_final_cut_content</source>
        <translation>Subrole prefix for unnamed tracks</translation>
    </message>
    <message>
        <source>setting_export_final_cut_title</source>
        <translation>Final Cut Pro X Export</translation>
    </message>
    <message>
        <source>setting_export_metadata_tips</source>
        <translation>Choose metadata usage:\n\n"Use video/audio metadata only."\n"Merge audio and video metadata."\n"Use audio but keep video reel info" if you need it for color correction.\n"Use audio/video for missing video/audio metadata."</translation>
    </message>
    <message>
        <source>setting_export_sync_clips_title</source>
        <translation>Synchronized Clips</translation>
    </message>
    <message>
        <source>setting_feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>setting_feedback_btn_submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>setting_feedback_encountered_issue</source>
        <translation>Encountered Issues</translation>
    </message>
    <message>
        <source>setting_feedback_picture_limit_5mb</source>
        <translation>Image size limit: 5MB. Please re-upload.</translation>
    </message>
    <message>
        <source>setting_feedback_picture_upload_failed</source>
        <translation>Image upload failed, Please try again later.</translation>
    </message>
    <message>
        <source>setting_feedback_picture_uploading</source>
        <translation>Uploading...</translation>
    </message>
    <message>
        <source>setting_feedback_problem_description</source>
        <translation>Problem description</translation>
    </message>
    <message>
        <source>setting_feedback_problem_description_text</source>
        <translation>Please describe the issue you encountered:\n"1.Opened a feature or setting."\n"2.Problem during an action."\n"3.Any additional details.</translation>
    </message>
    <message>
        <source>setting_feedback_problem_upload_pictures</source>
        <translation>Upload pictures(5M max)</translation>
    </message>
    <message>
        <source>setting_feedback_submit_failed_toast</source>
        <translation>Submission failed,Please try again later.</translation>
    </message>
    <message>
        <source>setting_feedback_submit_success_popup</source>
        <translation>Thank you for your feedback. We'll be in touch soon!</translation>
    </message>
    <message>
        <source>setting_feedback_usage_suggestion</source>
        <translation>Usage Suggestions</translation>
    </message>
    <message>
        <source>setting_import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>setting_import_audio_shift_content</source>
        <translation>Shift audio to match the video start</translation>
    </message>
    <message>
        <source>setting_import_audio_shift_tilel</source>
        <translation>Audio Shift</translation>
    </message>
    <message>
        <source>setting_import_audiotc_content</source>
        <translation>Read Audio Timecode on Import</translation>
    </message>
    <message>
        <source>setting_import_audiotc_tilel</source>
        <translation>Audio Timecode</translation>
    </message>
    <message>
        <source>setting_language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>setting_language_auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>setting_language_changing</source>
        <translation>Switching language...</translation>
    </message>
    <message>
        <source>setting_metadata_choose_audio_only</source>
        <translation>use audio metadata only</translation>
    </message>
    <message>
        <source>setting_metadata_choose_merge</source>
        <translation>merge audio and video</translation>
    </message>
    <message>
        <source>setting_metadata_choose_none_audio</source>
        <translation>use video for non existent audio</translation>
    </message>
    <message>
        <source>setting_metadata_choose_none_vedio</source>
        <translation>use audio for non existent video</translation>
    </message>
    <message>
        <source>setting_metadata_choose_video_only</source>
        <translation>use video metadata only</translation>
    </message>
    <message>
        <source>setting_metadata_choose_video_reel</source>
        <translation>use audio but preserve video reel</translation>
    </message>
    <message>
        <source>setting_name_choose_audio</source>
        <translation>audio name</translation>
    </message>
    <message>
        <source>setting_name_choose_audio_video</source>
        <translation>audio name + video name</translation>
    </message>
    <message>
        <source>setting_name_choose_video</source>
        <translation>video name</translation>
    </message>
    <message>
        <source>setting_name_choose_video_audio</source>
        <translation>video name + audio name</translation>
    </message>
    <message>
        <source>setting_other_options_content</source>
        <translation>Mute Audio Timecode on Playback/Export</translation>
    </message>
    <message>
        <source>setting_other_options_title</source>
        <translation>Other Options</translation>
    </message>
    <message>
        <source>setting_personal_titel</source>
        <translation>Personal &amp; System</translation>
    </message>
    <message>
        <source>setting_privacy_auto_tip</source>
        <translation>Send anonymous usage data to help us improve the product. No personal information is collected.</translation>
    </message>
    <message>
        <source>setting_privacy_privacy_policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>setting_privacy_setting</source>
        <translation>Privacy Settings</translation>
    </message>
    <message>
        <source>setting_privacy_user_plan</source>
        <translation>User Experience Program</translation>
    </message>
    <message>
        <source>setting_support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>setting_sync_behavior</source>
        <translation>Synchronisation Behavior</translation>
    </message>
    <message>
        <source>setting_sync_behavior_auto_groups</source>
        <translation>Sync group automation</translation>
    </message>
    <message>
        <source>setting_sync_behavior_mode</source>
        <translation>Linear Timeline Mode (preserve gaps)</translation>
    </message>
    <message>
        <source>setting_sync_behavior_mode_tips</source>
        <translation>This option affects how synchronized mapping tracks display. When unchecked, gaps between materials are automatically removed. Check this option to retain and display these gaps as a linear timeline with continuous timecode (recommended).</translation>
    </message>
    <message>
        <source>setting_sync_titel</source>
        <translation>Sync Setting</translation>
    </message>
    <message>
        <source>sync_rac_algorithm</source>
        <translation>Algorithm</translation>
    </message>
    <message>
        <source>sync_rac_btn_rtimecode</source>
        <translation>Read  Timecode</translation>
    </message>
    <message>
        <source>sync_rac_channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>sync_rac_framerate</source>
        <translation>Framerate</translation>
    </message>
    <message>
        <source>sync_rac_offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>sync_rac_range</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>sync_rac_titel_selected</source>
        <translation>File(s) selected</translation>
    </message>
    <message>
        <source>sync_rac_track</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>sync_tc_date</source>
        <translation>TC + Date</translation>
    </message>
    <message>
        <source>sync_tc_only</source>
        <translation>TC Only</translation>
    </message>
    <message>
        <source>sync_tc_sounddroll</source>
        <translation>TC + Soundroll</translation>
    </message>
    <message>
        <source>sync_tc_ubits</source>
        <translation>TC + Ubits</translation>
    </message>
    <message>
        <source>sync_ubit_confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>sync_ubit_titel</source>
        <translation>Sync Mode</translation>
    </message>
    <message>
        <source>update_failed</source>
        <translation>Update failed!</translation>
    </message>
    <message>
        <source>update_new_version_contant</source>
        <translation>Check for a new version and update immediately.</translation>
    </message>
    <message>
        <source>update_new_version_title</source>
        <translation>Discover new version</translation>
    </message>
    <message>
        <source>update_now_btn</source>
        <translation>Update Now</translation>
    </message>
    <message>
        <source>update_page_btn_close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>update_page_btn_reopen</source>
        <translation>Reopen</translation>
    </message>
    <message>
        <source>update_page_btn_retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>update_page_progress</source>
        <translation>Updating</translation>
    </message>
    <message>
        <source>update_page_title</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>update_succeed</source>
        <translation>Update succeed!</translation>
    </message>
    <message>
        <source>version_tips</source>
        <translation>Version：</translation>
    </message>
    <message>
        <source>xml_audio_format</source>
        <translation>Project Audio Format</translation>
    </message>
    <message>
        <source>xml_cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>xml_export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>xml_filename</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>xml_frame_rate</source>
        <translation>Project Frame Rate</translation>
    </message>
    <message>
        <source>xml_resolution_auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>xml_resolution_custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>xml_resolution_height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>xml_resolution_invalid</source>
        <translation>Width and height must be positive integers.</translation>
    </message>
    <message>
        <source>xml_resolution_premiere_limit</source>
        <translation>Premiere Pro sequence size cannot exceed 10240x8192.</translation>
    </message>
    <message>
        <source>xml_resolution_source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>xml_resolution_width</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>xml_tag</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>xml_video_format</source>
        <translation>Project Video Format</translation>
    </message>
    <message>
        <source>xml_where</source>
        <translation>Where</translation>
    </message>
    <message>
        <source>xml_xml_tips</source>
        <translation>Include synced subclips</translation>
    </message>
    <message>
        <source>xml_xml_tips_more_content</source>
        <translation>The export of synced/merged clips for Premiere Pro is experience,rtal Synced clips will beexported as sequences.</translation>
    </message>
    <message>
        <source>xml_xml_tips_more_title</source>
        <translation>Important note</translation>
    </message>
    <message>
        <source>setting_about_no_service</source>
        <translation>Update checks are not available in this build.</translation>
    </message>
    <message>
        <source>setting_feedback_no_service</source>
        <translation>This build cannot send feedback.</translation>
    </message>
    <message>
        <source>home_import_failed_file</source>
        <translation>file could not be imported</translation>
    </message>
    <message>
        <source>home_import_failed_files</source>
        <translation>files could not be imported</translation>
    </message>
    <message>
        <source>player_file_cannot_play</source>
        <translation>This file cannot be played. It may have been moved or deleted.</translation>
    </message>
    <message>
        <source>update_no_download_page</source>
        <translation>This build has no download page.</translation>
    </message>
    <message>
        <source>data_folder_not_writable</source>
        <translation>Settings and logs cannot be kept in this run, because the data folder cannot be written:</translation>
    </message>
    <message>
        <source>setting_save_failed</source>
        <translation>The settings could not be saved and apply only until Clavory closes:</translation>
    </message>
    <message>
        <source>file_name_only_dots</source>
        <translation>A file name cannot be made only of dots</translation>
    </message>
</context>
</TS>
