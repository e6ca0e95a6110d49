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
