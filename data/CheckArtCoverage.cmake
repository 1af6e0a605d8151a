# The play set's coverage: `larktool sprite coverage` over the sprite
# descriptions with the art table, failing on a sprite that keeps labelled
# placeholders without its reason in ART.md.
#   cmake -DLARKTOOL=... -DTABLE=art/playart.json -DSPRITES=sprites -DNOTES=ART.md
#         [-DMORE=FOLDER] [-DOWN=FOLDER] [-DOUT=FILE] [-DPICTURES=ON] [-DPLANT=SPRITE -DWORK=DIR] -P CheckArtCoverage.cmake
# OUT keeps the report; PICTURES opens every picture and draws one frame of
# each package. PLANT copies the descriptions into WORK, adds one frame
# without art to that sprite, and passes only when the check then fails on
# exactly that frame.
set(sprites ${SPRITES})
if(DEFINED PLANT)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  file(GLOB descriptions ${SPRITES}/*.json)
  file(COPY ${descriptions} DESTINATION ${WORK})
  file(READ ${WORK}/${PLANT}.json json)
  string(JSON count ERROR_VARIABLE none LENGTH "${json}" animations)
  if(none)
    set(count 0)
    string(JSON json SET "${json}" animations "[]")
  endif()
  string(JSON json SET "${json}" animations ${count}
         "{\"label\": \"planted\", \"count\": 1, \"width\": 8, \"height\": 8}")
  file(WRITE ${WORK}/${PLANT}.json "${json}")
  set(sprites ${WORK})
endif()
set(args sprite coverage ${TABLE} ${sprites} --except ${NOTES})
if(DEFINED MORE)
  # Descriptions drawn apart from the sprites (pictures of their own).
  list(APPEND args --folder ${MORE})
endif()
if(DEFINED OWN)
  # The play set's sprites of its own, which the test set has none of.
  list(APPEND args --folder ${OWN})
endif()
if(PICTURES)
  list(APPEND args --pictures)
endif()
execute_process(COMMAND ${LARKTOOL} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(DEFINED OUT)
  file(WRITE ${OUT} "${out}")
endif()
string(REGEX MATCH "(^|\n)all: [^\n]*" total "${out}")
string(STRIP "${total}" total)
if(DEFINED PLANT)
  if(rc EQUAL 0 OR NOT err MATCHES "${PLANT} has 1 placeholder frames \\([0-9]+\\)")
    message(FATAL_ERROR "a frame planted in ${PLANT} without art was not found (rc ${rc}):\n${err}")
  endif()
  message(STATUS "the planted frame fails the check: ${err}")
  return()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the play set's art does not cover the sprites:\n${err}")
endif()
message(STATUS "play set sprites, ${total}")
