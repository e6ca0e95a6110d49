# Builds build/disc/, the demo disc, from the sources in data/: one rule per
# format below, each writing its files through one of the tools in tools/.
# demo_disc builds every part (demo_disc_<format>).
set(QUILLOR_DISC_DIR ${CMAKE_BINARY_DIR}/disc)

# quillor_disc_rule(FORMAT OUTPUTS <file>... [STAMP <name>] [DEPENDS <file>...]
#                   COMMAND <tool> <arg>... [COMMAND ...])
# One step of the disc: the commands write OUTPUTS (paths below build/disc/),
# after their folders are made, and run again when a file of DEPENDS or the
# tool of a command (a target of the build) changes. A tool that writes files
# it does not name (a list file and the files it lists) is tracked by a
# stamp instead, build/<STAMP>.stamp, and OUTPUTS names only the folders it
# writes into. The step joins the part demo_disc_<FORMAT>.
function(quillor_disc_rule format)
  # The arguments by keyword; each COMMAND keeps its keyword, and the first
  # word after it (the tool) is a dependency when it is a target.
  set(mode)
  set(stamp)
  set(files)
  set(depends)
  set(commands)
  foreach(word ${ARGN})
    if(word MATCHES "^(OUTPUTS|STAMP|DEPENDS|COMMAND)$")
      set(mode ${word})
      if(word STREQUAL "COMMAND")
        list(APPEND commands COMMAND)
        set(mode TOOL)
      endif()
    elseif(mode STREQUAL "OUTPUTS")
      list(APPEND files ${word})
    elseif(mode STREQUAL "STAMP")
      set(stamp ${CMAKE_BINARY_DIR}/${word}.stamp)
    elseif(mode STREQUAL "DEPENDS")
      list(APPEND depends ${word})
    elseif(mode STREQUAL "TOOL")
      if(TARGET ${word})
        list(APPEND depends ${word})
      endif()
      list(APPEND commands ${word})
      set(mode COMMAND)
    elseif(mode STREQUAL "COMMAND")
      list(APPEND commands ${word})
    else()
      message(FATAL_ERROR "quillor_disc_rule(${format}): ${word} before any keyword")
    endif()
  endforeach()
  set(outputs)
  set(folders)
  foreach(rel ${files})
    set(path ${QUILLOR_DISC_DIR}/${rel})
    if(stamp)
      list(APPEND folders ${path})
    else()
      list(APPEND outputs ${path})
      get_filename_component(folder ${path} DIRECTORY)
      list(APPEND folders ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  if(stamp)
    set(outputs ${stamp})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E touch ${stamp})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
    ${commands}
    DEPENDS ${depends} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY QUILLOR_DISC_PART_${format} ${outputs})
  set_property(GLOBAL APPEND PROPERTY QUILLOR_DISC_PARTS ${format})
endfunction()

# quillor_disc_format(FORMAT SOURCES <glob below data/> OUTPUTS <file>...
#                     [STAMP] COMMAND <tool> <arg>...)
# The rule of a format whose sources are files: each file the glob finds is
# one step of quillor_disc_rule, which also runs again when that file changes.
# In OUTPUTS and COMMAND, <NAME> stands for the source's name without its
# extension, <PATH> for its path below the glob's folder, <SOURCE> for the
# source itself and <OUTPUT> for the first output on the disc. With STAMP
# the tool writes into the folder of OUTPUTS the files it chooses.
function(quillor_disc_format format)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STAMP" "SOURCES" "OUTPUTS;COMMAND")
  string(REGEX REPLACE "/[^/]*$" "" base ${CMAKE_SOURCE_DIR}/data/${arg_SOURCES})
  if(arg_SOURCES MATCHES "\\*\\*")
    string(REPLACE "**" "*" glob ${CMAKE_SOURCE_DIR}/data/${arg_SOURCES})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${glob})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/${arg_SOURCES})
  endif()
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    file(RELATIVE_PATH rel ${base} ${src})
    set(outputs)
    foreach(out ${arg_OUTPUTS})
      string(REPLACE "<NAME>" "${name}" out "${out}")
      string(REPLACE "<PATH>" "${rel}" out "${out}")
      list(APPEND outputs ${out})
    endforeach()
    list(GET outputs 0 first)
    set(stamp)
    if(arg_STAMP)
      set(stamp STAMP ${format}_${name})
    endif()
    set(command)
    foreach(word ${arg_COMMAND})
      string(REPLACE "<NAME>" "${name}" word "${word}")
      string(REPLACE "<SOURCE>" "${src}" word "${word}")
      string(REPLACE "<OUTPUT>" "${QUILLOR_DISC_DIR}/${first}" word "${word}")
      list(APPEND command "${word}")
    endforeach()
    quillor_disc_rule(${format} OUTPUTS ${outputs} ${stamp} DEPENDS ${src} COMMAND ${command})
  endforeach()
endfunction()

# ---------------------------------------------------------------------------
# Files: data/disc/ is copied as it stands.
quillor_disc_format(files SOURCES disc/** OUTPUTS <PATH>
  COMMAND ${CMAKE_COMMAND} -E copy <SOURCE> <OUTPUT>)

# Pods: every folder data/pods/NAME/ becomes build/disc/NAME.POD (POD3), its
# files named by their paths below the folder ("EN\msglist.txt" in
# LANGUAGE.POD). The default mount list: the language-coded package and
# sound pods, VIZPKG.POD, VIZART.POD, VIZMODEL.POD, VIZSET.POD, VIZSOUND.POD,
# LANGUAGE.POD (the message tables) and COMMON.POD.
# The sound pods also hold the sounds makesound writes from data/sounds.txt:
# VIZSOUND.POD the sample list's sounds, each language's VIZxxSND.POD the
# localized list's. Their folder is staged under the build tree first.
file(GLOB QUILLOR_POD_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/data/pods/*)
foreach(dir ${QUILLOR_POD_DIRS})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(pod ${dir} NAME)
  file(GLOB_RECURSE pod_sources CONFIGURE_DEPENDS ${dir}/*)
  set(pack COMMAND podtool --format pod3 --comment "${pod}" ${QUILLOR_DISC_DIR}/${pod}.POD)
  if(pod STREQUAL "VIZSOUND" OR pod MATCHES "^VIZ..SND$")
    set(stage ${CMAKE_BINARY_DIR}/podsrc/${pod})
    set(sound_flag)
    if(NOT pod STREQUAL "VIZSOUND")
      set(sound_flag --localized)
    endif()
    quillor_disc_rule(pods OUTPUTS ${pod}.POD DEPENDS ${pod_sources} ${CMAKE_SOURCE_DIR}/data/sounds.txt
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${dir} ${stage}
      COMMAND makesound ${CMAKE_SOURCE_DIR}/data/sounds.txt ${stage} ${sound_flag}
      ${pack} ${stage})
  else()
    quillor_disc_rule(pods OUTPUTS ${pod}.POD DEPENDS ${pod_sources} ${pack} ${dir})
  endif()
endforeach()

# Movies: the opening movies (LOGO, MORVANTE, INTRO) and the attract movie
# (QUILATT), each a generated picture with its own colours and a tone of its
# own pitch, written by makethp. Fields: name, frames, seed, tone.
foreach(movie "LOGO|30|0|440" "MORVANTE|30|1|660" "INTRO|60|2|550" "QUILATT|45|3|880")
  string(REPLACE "|" ";" fields ${movie})
  list(GET fields 0 name)
  list(GET fields 1 frames)
  list(GET fields 2 seed)
  list(GET fields 3 tone)
  quillor_disc_rule(movies OUTPUTS video/${name}.thp
    COMMAND makethp ${QUILLOR_DISC_DIR}/video/${name}.thp --frames ${frames} --size 320x240 --fps 29.97
            --seed ${seed} --tone ${tone})
endforeach()

# Textures: every line of data/textures.txt (name, code, mips, size, pattern)
# becomes art/NAME.tex.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/textures.txt QUILLOR_TEXTURE_LINES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/textures.txt)
foreach(line ${QUILLOR_TEXTURE_LINES})
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 tex_name)
  list(GET fields 1 tex_code)
  list(GET fields 2 tex_mips)
  list(GET fields 3 tex_size)
  list(SUBLIST fields 4 -1 tex_pattern)
  quillor_disc_rule(textures OUTPUTS art/${tex_name}.tex DEPENDS ${CMAKE_SOURCE_DIR}/data/textures.txt
    COMMAND maketex ${QUILLOR_DISC_DIR}/art/${tex_name}.tex --code ${tex_code} --mips ${tex_mips}
            --size ${tex_size} ${tex_pattern})
endforeach()

# Plain images: the save file's icon "savegameicon.tif" (32 x 32 with its
# alpha: a warm spot fading out to the corners), written by maketex through
# the game's own TIFF writer; the save screen reads it for every save.
quillor_disc_rule(images OUTPUTS savegameicon.tif
  COMMAND maketex ${QUILLOR_DISC_DIR}/savegameicon.tif --size 32x32 --rings FFF0B040 00F0B040)

# Bitmap fonts: data/NAME.fnt with its page art/NAME.tif and art/NAME.tex,
# rasterised from DejaVu. Fields: name, face, size.
set(QUILLOR_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the DejaVu faces")
foreach(entry "grimace|DejaVuSans-Bold.ttf|22" "vkfont|DejaVuSans.ttf|16" "QL_MenuFont|DejaVuSerif-Bold.ttf|26"
              "fnte_pfd|DejaVuSansMono.ttf|10")
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 font_name)
  list(GET fields 1 font_face)
  list(GET fields 2 font_size)
  quillor_disc_rule(fonts OUTPUTS data/${font_name}.fnt art/${font_name}.tif art/${font_name}.tex
    COMMAND makefont --face ${QUILLOR_DEJAVU_DIR}/${font_face} --size ${font_size}
            --fnt ${QUILLOR_DISC_DIR}/data/${font_name}.fnt --tif ${QUILLOR_DISC_DIR}/art/${font_name}.tif
            --tex ${QUILLOR_DISC_DIR}/art/${font_name}.tex)
endforeach()

# Static models: data/models/NAME.txt -> models/NAME.smb (makesmb).
quillor_disc_format(models SOURCES models/*.txt OUTPUTS models/<NAME>.smb COMMAND makesmb <SOURCE> <OUTPUT>)
# Levels: data/levels/NAME.txt -> models/NAME.bst (makelevel), the geometry of
# the set NAME.
quillor_disc_format(levels SOURCES levels/*.txt OUTPUTS models/<NAME>.bst COMMAND makelevel <SOURCE> <OUTPUT>)
# Skeletons: data/skeletons/NAME.txt -> data/NAME.skb (makeskb).
quillor_disc_format(skeletons SOURCES skeletons/*.txt OUTPUTS data/<NAME>.skb COMMAND makeskb <SOURCE> <OUTPUT>)
# Skinned models: data/skinned/NAME.txt -> models/NAME.bfm (makebfm).
quillor_disc_format(skinned SOURCES skinned/*.txt OUTPUTS models/<NAME>.bfm COMMAND makebfm <SOURCE> <OUTPUT>)
# Missions: data/missions/NAME.txt -> world/NAME.msn (makemission).
quillor_disc_format(missions SOURCES missions/*.txt OUTPUTS world/<NAME>.msn
  COMMAND makemission <SOURCE> <OUTPUT>)
# Mission scripts: data/scripts/NAME.txt -> world/NAME.scb, compiled by
# makescb; the mission of the same root name runs it.
quillor_disc_format(scripts SOURCES scripts/*.txt OUTPUTS world/<NAME>.scb COMMAND makescb <SOURCE> <OUTPUT>)
# Soft bodies: data/softbody/NAME.txt -> models/NAME.sbs and the values files
# it names (makesbs).
quillor_disc_format(softbody SOURCES softbody/*.txt OUTPUTS models STAMP
  COMMAND makesbs <SOURCE> ${QUILLOR_DISC_DIR}/models)

# Lip sync: data/lips/NAME.txt, a spoken line's mouth codes, ->
# sound/NAME.lip (makelip), read beside the line's sample of the same name.
quillor_disc_format(lips SOURCES lips/*.txt OUTPUTS sound/<NAME>.lip COMMAND makelip <SOURCE> <OUTPUT>)

# Effects: data/effects/NAME.txt -> data/NAME.fx, current or legacy form
# (makefx); their textures are lines of data/textures.txt.
quillor_disc_format(effects SOURCES effects/*.txt OUTPUTS data/<NAME>.fx COMMAND makefx <SOURCE> <OUTPUT>)

# ---------------------------------------------------------------------------
# The disc: every part.
add_custom_target(demo_disc ALL COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLOR_DISC_DIR})
get_property(QUILLOR_DISC_PARTS GLOBAL PROPERTY QUILLOR_DISC_PARTS)
list(REMOVE_DUPLICATES QUILLOR_DISC_PARTS)
foreach(part ${QUILLOR_DISC_PARTS})
  get_property(outputs GLOBAL PROPERTY QUILLOR_DISC_PART_${part})
  add_custom_target(demo_disc_${part} DEPENDS ${outputs})
  add_dependencies(demo_disc demo_disc_${part})
endforeach()
