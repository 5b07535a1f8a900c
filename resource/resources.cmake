# The application's compiled-in resources, built from the sources in resource/:
#  - "res": the translation catalogues (lrelease from the .ts sources), the window
#    icons and the images (PNG rendered from hand-drawn SVG, SVG shipped as is);
#  - "font": the brand font in five weights, made from a free font Debian ships.
# The shared style sheets are copied beside the executable instead.
# Included from the top-level list once the clavory_app target exists.

set(CLAVORY_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resource)
set(CLAVORY_RESOURCE_OUT ${CMAKE_BINARY_DIR}/resource)

find_program(CLAVORY_RSVG_CONVERT rsvg-convert REQUIRED)

# A Python that has fontTools (the system one; a user's own interpreter may lack it).
set(CLAVORY_FONT_PYTHON "")
foreach(candidate /usr/bin/python3 python3)
  execute_process(COMMAND ${candidate} -c "import fontTools"
    RESULT_VARIABLE has_font_tools OUTPUT_QUIET ERROR_QUIET)
  if(has_font_tools EQUAL 0)
    set(CLAVORY_FONT_PYTHON ${candidate})
    break()
  endif()
endforeach()
if(NOT CLAVORY_FONT_PYTHON)
  message(FATAL_ERROR "python3 with fontTools is needed for the fonts (Debian: python3-fonttools)")
endif()

set(CLAVORY_FONT_SOURCE_DIR /usr/share/fonts/opentype/inter CACHE PATH "Folder of the free font the brand font is made from")
set(CLAVORY_FONT_LICENSE /usr/share/doc/fonts-inter/copyright CACHE FILEPATH "Licence of that font")
if(NOT EXISTS ${CLAVORY_FONT_SOURCE_DIR}/Inter-Regular.otf)
  message(FATAL_ERROR "${CLAVORY_FONT_SOURCE_DIR}/Inter-Regular.otf is missing (Debian: fonts-inter)")
endif()

# ---- images ---------------------------------------------------------------------
# Each entry names its picture; "entry=source" where two entries share one drawing.
set(CLAVORY_IMAGE_ENTRIES
  audio_default.png audio_wave_pic.png
  banner_ch.png banner_en.png
  export_detail_fold.png export_detail_more.png
  general_check_box_n.png general_check_box_p.png general_export_popup_more.png
  general_list_select_n.png general_page_back.svg general_page_close.svg
  general_parameter_more_n.png general_parameter_more_p.png general_switch_off.svg
  general_switch_on.svg general_tips_n.png
  homepage_export_aaf.png homepage_export_aaf_n.png=homepage_export_aaf.svg
  homepage_export_waiting_n.png homepage_export_xml.png homepage_play_backward_n.png
  homepage_play_speed_n.png homepage_readaudiotc.png homepage_readaudiotc_n.png
  homepage_setting.png homepage_smart_sync.png homepage_sync_info.png
  homepage_sync_info_p.png homepage_userbit.png
  logo.png=../icons/logo.svg
  menu_remove_file.png
  page_input_n.png page_material_cell_n.png page_material_input_n.png page_material_list_n.png
  personal_avatar_change.svg personal_avatar_default.svg personal_feedback_picture_add.svg
  personal_feedback_picture_delete.svg personal_support.svg
  play_full_n.png play_play_n.png play_stop_n.png play_voice_n.png play_voice_no_n.png
  setting_codec_support_expand.svg setting_codec_support_fold.svg
  spindown_hover.png spindown_pressed.png spinup_hover.png spinup_pressed.png
  sync_conflict.png sync_fail_n.png sync_files_more_off.png sync_files_more_symbol.png
  sync_kca_invisible.png sync_kca_invisible_n.png=sync_kca_invisible.svg
  sync_kca_visible.png sync_kca_visible_n.png=sync_kca_visible.svg
  sync_remove_files_n.png sync_succeed_n.png sync_version_updating.png
  sync_version_updating_delete.svg
  track_audio_default.png track_frame_defaut_head.png track_frame_defaut_line.png
  track_frame_play_head.png track_frame_play_line.png track_video_default.png
  video_default.png)

set(CLAVORY_RES_FILES)
foreach(item IN LISTS CLAVORY_IMAGE_ENTRIES)
  string(REPLACE "=" ";" parts "${item}")
  list(GET parts 0 entry)
  list(LENGTH parts count)
  if(count EQUAL 2)
    list(GET parts 1 source)
  else()
    get_filename_component(stem ${entry} NAME_WE)
    set(source ${stem}.svg)
  endif()
  set(in ${CLAVORY_RESOURCE_DIR}/images/${source})
  set(out ${CLAVORY_RESOURCE_OUT}/images/${entry})
  if(entry MATCHES "\\.png$")
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CLAVORY_RESOURCE_OUT}/images
      COMMAND ${CLAVORY_RSVG_CONVERT} --format=png -o ${out} ${in}
      DEPENDS ${in} VERBATIM)
  else()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy ${in} ${out}
      DEPENDS ${in} VERBATIM)
  endif()
  list(APPEND CLAVORY_RES_FILES ${out})
endforeach()

# ---- icons: the logo at the seven sizes of a desktop icon, in the 32-bit bitmap form
# every icon reader takes (this is also the window icon on Linux) ----------------
add_executable(clavory_make_icon ${CLAVORY_RESOURCE_DIR}/tools/make_icon.cpp)
target_link_libraries(clavory_make_icon PRIVATE Qt6::Gui)
set_target_properties(clavory_make_icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
foreach(icon logo logo_debug)
  set(pictures)
  foreach(side 16 24 32 48 64 128 256)
    # The small sizes have a drawing of their own, with fewer and bolder shapes.
    if(side LESS_EQUAL 32)
      set(drawing ${CLAVORY_RESOURCE_DIR}/icons/${icon}_small.svg)
    else()
      set(drawing ${CLAVORY_RESOURCE_DIR}/icons/${icon}.svg)
    endif()
    set(picture ${CLAVORY_RESOURCE_OUT}/icon_sizes/${icon}_${side}.png)
    add_custom_command(OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CLAVORY_RESOURCE_OUT}/icon_sizes
      COMMAND ${CLAVORY_RSVG_CONVERT} --format=png -w ${side} -h ${side} -o ${picture} ${drawing}
      DEPENDS ${drawing} VERBATIM)
    list(APPEND pictures ${picture})
  endforeach()
  set(out ${CLAVORY_RESOURCE_OUT}/icons/${icon}.ico)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CLAVORY_RESOURCE_OUT}/icons
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:clavory_make_icon> ${out} ${pictures}
    DEPENDS clavory_make_icon ${pictures} VERBATIM)
  list(APPEND CLAVORY_RES_FILES ${out})
endforeach()
# The freedesktop form of the icon, for a launcher entry.
set(CLAVORY_DESKTOP_ICON ${CMAKE_BINARY_DIR}/bin/resource/icons/clavory.svg)
add_custom_command(OUTPUT ${CLAVORY_DESKTOP_ICON}
  COMMAND ${CMAKE_COMMAND} -E copy ${CLAVORY_RESOURCE_DIR}/icons/logo.svg ${CLAVORY_DESKTOP_ICON}
  DEPENDS ${CLAVORY_RESOURCE_DIR}/icons/logo.svg VERBATIM)

# ---- translation catalogues -----------------------------------------------------
foreach(language en-US zh-CN)
  set(ts ${CLAVORY_RESOURCE_DIR}/i18n/language.${language}.ts)
  set(qm ${CLAVORY_RESOURCE_OUT}/i18n/language.${language}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CLAVORY_RESOURCE_OUT}/i18n
    COMMAND Qt6::lrelease -silent ${ts} -qm ${qm}
    DEPENDS ${ts} VERBATIM)
  list(APPEND CLAVORY_RES_FILES ${qm})
endforeach()

# ---- fonts ----------------------------------------------------------------------
set(CLAVORY_FONT_FILES)
foreach(weight Light:300 Regular:400 Medium:500 Bold:700 Black:900)
  string(REPLACE ":" ";" parts ${weight})
  list(GET parts 0 style)
  list(GET parts 1 weight_class)
  set(out ${CLAVORY_RESOURCE_OUT}/fonts/OrvaneLinkCGeos-${style}.ttf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CLAVORY_RESOURCE_OUT}/fonts
    COMMAND ${CLAVORY_FONT_PYTHON} ${CLAVORY_RESOURCE_DIR}/fonts/make_brand_font.py
            ${CLAVORY_FONT_SOURCE_DIR}/Inter-${style}.otf ${out} "Orvane Link C Geos" ${style} ${weight_class}
    DEPENDS ${CLAVORY_RESOURCE_DIR}/fonts/make_brand_font.py ${CLAVORY_FONT_SOURCE_DIR}/Inter-${style}.otf
    VERBATIM)
  list(APPEND CLAVORY_FONT_FILES ${out})
endforeach()

set_source_files_properties(${CLAVORY_RES_FILES} ${CLAVORY_FONT_FILES} PROPERTIES GENERATED TRUE)
qt_add_resources(clavory_app res PREFIX "/" BASE ${CLAVORY_RESOURCE_OUT}
  FILES ${CLAVORY_RES_FILES} OPTIONS --no-compress --format-version 3)
qt_add_resources(clavory_app font PREFIX "/" BASE ${CLAVORY_RESOURCE_OUT}
  FILES ${CLAVORY_FONT_FILES} OPTIONS --no-compress --format-version 2)

# ---- beside the executable: the shared style sheets and the font's licence -----
# bin/resource/qss is the folder beside the executable; ../Resources/qss is where a
# deployed build outside Windows looks, wherever it is started from. A development
# build (CLAVORY_DEPLOYED_BUILD=OFF) reads ./resource/qss of its working folder.
file(GLOB CLAVORY_STYLE_SHEETS CONFIGURE_DEPENDS ${CLAVORY_RESOURCE_DIR}/qss/*.qss)
set(CLAVORY_BESIDE_FILES ${CLAVORY_DESKTOP_ICON})
foreach(sheet IN LISTS CLAVORY_STYLE_SHEETS)
  get_filename_component(name ${sheet} NAME)
  foreach(folder ${CMAKE_BINARY_DIR}/bin/resource/qss ${CMAKE_BINARY_DIR}/Resources/qss)
    add_custom_command(OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${sheet} ${folder}/${name}
      DEPENDS ${sheet} VERBATIM)
    list(APPEND CLAVORY_BESIDE_FILES ${folder}/${name})
  endforeach()
endforeach()
set(CLAVORY_FONT_LICENSE_OUT ${CMAKE_BINARY_DIR}/bin/resource/fonts/OrvaneLinkCGeos-LICENSE.txt)
add_custom_command(OUTPUT ${CLAVORY_FONT_LICENSE_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${CLAVORY_RESOURCE_DIR}/fonts/README.txt
          ${CMAKE_BINARY_DIR}/bin/resource/fonts/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CLAVORY_FONT_LICENSE} ${CLAVORY_FONT_LICENSE_OUT}
  DEPENDS ${CLAVORY_FONT_LICENSE} ${CLAVORY_RESOURCE_DIR}/fonts/README.txt VERBATIM)
list(APPEND CLAVORY_BESIDE_FILES ${CLAVORY_FONT_LICENSE_OUT})
add_custom_target(clavory_beside_files ALL DEPENDS ${CLAVORY_BESIDE_FILES})
add_dependencies(clavory_app clavory_beside_files)
