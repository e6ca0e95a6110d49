# Builds build/disc/, the demo disc, from the sources in data/.
# data/disc/ is copied as it stands; generated files (pods, packages, textures,
# models, movies) are written by the tools in tools/ in the steps added below.
set(QUILLOR_DISC_DIR ${CMAKE_BINARY_DIR}/disc)
file(GLOB_RECURSE QUILLOR_DISC_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/disc/*)
set(QUILLOR_DISC_OUTPUTS)
foreach(src ${QUILLOR_DISC_FILES})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/data/disc ${src})
  add_custom_command(OUTPUT ${QUILLOR_DISC_DIR}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${QUILLOR_DISC_DIR}/${rel}
    DEPENDS ${src} VERBATIM)
  list(APPEND QUILLOR_DISC_OUTPUTS ${QUILLOR_DISC_DIR}/${rel})
endforeach()
add_custom_target(demo_disc ALL DEPENDS ${QUILLOR_DISC_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR})

# Pods: every folder data/pods/NAME/ becomes build/disc/NAME.POD (POD3), its
# files named by their paths below the folder ("EN\msglist.txt" in
# LANGUAGE.POD). The default mount list: the language-coded package and
# sound pods, VIZPKG.POD, VIZART.POD, VIZMODEL.POD, VIZSET.POD, VIZSOUND.POD,
# LANGUAGE.POD (the message tables) and COMMON.POD.
file(GLOB QUILLOR_POD_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/data/pods/*)
set(QUILLOR_POD_OUTPUTS)
foreach(dir ${QUILLOR_POD_DIRS})
  if(IS_DIRECTORY ${dir})
    get_filename_component(pod ${dir} NAME)
    file(GLOB_RECURSE pod_sources CONFIGURE_DEPENDS ${dir}/*)
    # The sound pods also hold the sounds makesound writes from data/sounds.txt:
    # VIZSOUND.POD the sample list's sounds, each language's VIZxxSND.POD the
    # localized list's. Their folder is staged under the build tree first.
    if(pod STREQUAL "VIZSOUND" OR pod MATCHES "^VIZ..SND$")
      set(stage ${CMAKE_BINARY_DIR}/podsrc/${pod})
      set(sound_flag)
      if(NOT pod STREQUAL "VIZSOUND")
        set(sound_flag --localized)
      endif()
      add_custom_command(OUTPUT ${QUILLOR_DISC_DIR}/${pod}.POD
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${dir} ${stage}
        COMMAND $<TARGET_FILE:makesound> ${CMAKE_SOURCE_DIR}/data/sounds.txt ${stage} ${sound_flag}
        COMMAND $<TARGET_FILE:podtool> --format pod3 --comment "${pod}" ${QUILLOR_DISC_DIR}/${pod}.POD ${stage}
        DEPENDS podtool makesound ${pod_sources} ${CMAKE_SOURCE_DIR}/data/sounds.txt VERBATIM)
    else()
    add_custom_command(OUTPUT ${QUILLOR_DISC_DIR}/${pod}.POD
      COMMAND $<TARGET_FILE:podtool> --format pod3 --comment "${pod}" ${QUILLOR_DISC_DIR}/${pod}.POD ${dir}
      DEPENDS podtool ${pod_sources} VERBATIM)
    endif()
    list(APPEND QUILLOR_POD_OUTPUTS ${QUILLOR_DISC_DIR}/${pod}.POD)
  endif()
endforeach()
add_custom_target(demo_disc_pods DEPENDS ${QUILLOR_POD_OUTPUTS})
add_dependencies(demo_disc demo_disc_pods)

# Movies: the opening movies (LOGO, MORVANTE, INTRO) and the attract movie
# (QUILATT), each a generated picture with its own colours and a tone of its
# own pitch, written by makethp.
set(QUILLOR_MOVIES
  "LOGO|30|0|440"
  "MORVANTE|30|1|660"
  "INTRO|60|2|550"
  "QUILATT|45|3|880")
set(QUILLOR_MOVIE_OUTPUTS)
foreach(movie ${QUILLOR_MOVIES})
  string(REPLACE "|" ";" fields ${movie})
  list(GET fields 0 name)
  list(GET fields 1 frames)
  list(GET fields 2 seed)
  list(GET fields 3 tone)
  set(out ${QUILLOR_DISC_DIR}/video/${name}.thp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/video
    COMMAND makethp ${out} --frames ${frames} --size 320x240 --fps 29.97 --seed ${seed} --tone ${tone}
    DEPENDS makethp VERBATIM)
  list(APPEND QUILLOR_MOVIE_OUTPUTS ${out})
endforeach()
add_custom_target(demo_disc_movies DEPENDS ${QUILLOR_MOVIE_OUTPUTS})
add_dependencies(demo_disc demo_disc_movies)

# ---------------------------------------------------------------------------
# Textures: every line of data/textures.txt becomes art/NAME.tex.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/textures.txt QUILLOR_TEXTURE_LINES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/textures.txt)
set(QUILLOR_DISC_ART_OUTPUTS)
foreach(line ${QUILLOR_TEXTURE_LINES})
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 tex_name)
  list(GET fields 1 tex_code)
  list(GET fields 2 tex_mips)
  list(GET fields 3 tex_size)
  list(SUBLIST fields 4 -1 tex_pattern)
  set(out ${QUILLOR_DISC_DIR}/art/${tex_name}.tex)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/art
    COMMAND maketex ${out} --code ${tex_code} --mips ${tex_mips} --size ${tex_size} ${tex_pattern}
    DEPENDS maketex ${CMAKE_SOURCE_DIR}/data/textures.txt VERBATIM)
  list(APPEND QUILLOR_DISC_ART_OUTPUTS ${out})
endforeach()

# Bitmap fonts: data/NAME.fnt with its page art/NAME.tif and art/NAME.tex,
# rasterised from DejaVu.
set(QUILLOR_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the DejaVu faces")
set(QUILLOR_FONTS
  "grimace|DejaVuSans-Bold.ttf|22"
  "vkfont|DejaVuSans.ttf|16"
  "QL_MenuFont|DejaVuSerif-Bold.ttf|26"
  "fnte_pfd|DejaVuSansMono.ttf|10")
foreach(entry ${QUILLOR_FONTS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 font_name)
  list(GET fields 1 font_face)
  list(GET fields 2 font_size)
  set(fnt ${QUILLOR_DISC_DIR}/data/${font_name}.fnt)
  set(tif ${QUILLOR_DISC_DIR}/art/${font_name}.tif)
  set(tex ${QUILLOR_DISC_DIR}/art/${font_name}.tex)
  add_custom_command(OUTPUT ${fnt} ${tif} ${tex}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/data ${QUILLOR_DISC_DIR}/art
    COMMAND makefont --face ${QUILLOR_DEJAVU_DIR}/${font_face} --size ${font_size}
            --fnt ${fnt} --tif ${tif} --tex ${tex}
    DEPENDS makefont VERBATIM)
  list(APPEND QUILLOR_DISC_ART_OUTPUTS ${fnt} ${tif} ${tex})
endforeach()
add_custom_target(demo_disc_textures ALL DEPENDS ${QUILLOR_DISC_ART_OUTPUTS})
add_dependencies(demo_disc demo_disc_textures)

# Static models: data/models/NAME.txt -> disc/models/NAME.smb, written by makesmb.
file(GLOB QUILLOR_MODEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/models/*.txt)
set(QUILLOR_MODEL_OUTPUTS)
foreach(src ${QUILLOR_MODEL_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(out ${QUILLOR_DISC_DIR}/models/${name}.smb)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/models
    COMMAND makesmb ${src} ${out}
    DEPENDS makesmb ${src} VERBATIM)
  list(APPEND QUILLOR_MODEL_OUTPUTS ${out})
endforeach()
add_custom_target(demo_disc_models DEPENDS ${QUILLOR_MODEL_OUTPUTS})
add_dependencies(demo_disc demo_disc_models)

# Levels: data/levels/NAME.txt -> disc/models/NAME.bst (makelevel), the
# geometry of the set NAME.
file(GLOB QUILLOR_LEVEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/levels/*.txt)
set(QUILLOR_LEVEL_OUTPUTS)
foreach(src ${QUILLOR_LEVEL_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(out ${QUILLOR_DISC_DIR}/models/${name}.bst)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/models
    COMMAND makelevel ${src} ${out}
    DEPENDS makelevel ${src} VERBATIM)
  list(APPEND QUILLOR_LEVEL_OUTPUTS ${out})
endforeach()
add_custom_target(demo_disc_levels DEPENDS ${QUILLOR_LEVEL_OUTPUTS})
add_dependencies(demo_disc demo_disc_levels)

# Skeletons: data/skeletons/NAME.txt -> disc/data/NAME.skb (makeskb); skinned
# models: data/skinned/NAME.txt -> disc/models/NAME.bfm (makebfm).
set(QUILLOR_SKINNED_OUTPUTS)
file(GLOB QUILLOR_SKELETON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/skeletons/*.txt)
foreach(src ${QUILLOR_SKELETON_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(out ${QUILLOR_DISC_DIR}/data/${name}.skb)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/data
    COMMAND makeskb ${src} ${out}
    DEPENDS makeskb ${src} VERBATIM)
  list(APPEND QUILLOR_SKINNED_OUTPUTS ${out})
endforeach()
file(GLOB QUILLOR_SKINNED_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/skinned/*.txt)
foreach(src ${QUILLOR_SKINNED_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(out ${QUILLOR_DISC_DIR}/models/${name}.bfm)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/models
    COMMAND makebfm ${src} ${out}
    DEPENDS makebfm ${src} VERBATIM)
  list(APPEND QUILLOR_SKINNED_OUTPUTS ${out})
endforeach()
add_custom_target(demo_disc_skinned DEPENDS ${QUILLOR_SKINNED_OUTPUTS})
add_dependencies(demo_disc demo_disc_skinned)

# Missions: data/missions/NAME.txt -> disc/world/NAME.msn, written by
# makemission.
file(GLOB QUILLOR_MISSION_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/missions/*.txt)
set(QUILLOR_MISSION_OUTPUTS)
foreach(src ${QUILLOR_MISSION_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(out ${QUILLOR_DISC_DIR}/world/${name}.msn)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/world
    COMMAND makemission ${src} ${out}
    DEPENDS makemission ${src} VERBATIM)
  list(APPEND QUILLOR_MISSION_OUTPUTS ${out})
endforeach()
add_custom_target(demo_disc_missions DEPENDS ${QUILLOR_MISSION_OUTPUTS})
add_dependencies(demo_disc demo_disc_missions)

# Mission scripts: data/scripts/NAME.txt -> disc/world/NAME.scb, compiled by
# makescb; the mission of the same root name runs it.
file(GLOB QUILLOR_SCRIPT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/scripts/*.txt)
set(QUILLOR_SCRIPT_OUTPUTS)
foreach(src ${QUILLOR_SCRIPT_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(out ${QUILLOR_DISC_DIR}/world/${name}.scb)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/world
    COMMAND makescb ${src} ${out}
    DEPENDS makescb ${src} VERBATIM)
  list(APPEND QUILLOR_SCRIPT_OUTPUTS ${out})
endforeach()
add_custom_target(demo_disc_scripts DEPENDS ${QUILLOR_SCRIPT_OUTPUTS})
add_dependencies(demo_disc demo_disc_scripts)
# Soft bodies: data/softbody/NAME.txt -> disc/models/NAME.sbs and the values
# files it names (makesbs).
set(QUILLOR_SOFTBODY_OUTPUTS)
file(GLOB QUILLOR_SOFTBODY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/softbody/*.txt)
foreach(src ${QUILLOR_SOFTBODY_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(stamp ${CMAKE_BINARY_DIR}/softbody_${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR}/models
    COMMAND makesbs ${src} ${QUILLOR_DISC_DIR}/models
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS makesbs ${src} VERBATIM)
  list(APPEND QUILLOR_SOFTBODY_OUTPUTS ${stamp})
endforeach()
add_custom_target(demo_disc_softbody DEPENDS ${QUILLOR_SOFTBODY_OUTPUTS})
add_dependencies(demo_disc demo_disc_softbody)
