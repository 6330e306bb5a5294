# The build's id (src/process/BuildId.h), run by the build:
#   cmake -DSOURCE_DIR=<src> -DHEADERS=<header;...> -DTOOLCHAIN=<text>
#         -DOUTPUT=<BuildId.cpp> -DSTAMP=<file> -P BuildId.cmake
# The id is the SHA-256 of the toolchain's text and of every header that
# passes between the program and its modules, comments included (they are
# the contract). The source is written only when its id changes, so that a
# build that changed none of these compiles nothing more; the stamp tells
# the build that the id is up to date. A header of the list that includes
# one of src/ beyond it is an error: the list would miss part of what
# crosses.
cmake_minimum_required(VERSION 3.25)
set(text "${TOOLCHAIN}\n")
foreach(header IN LISTS HEADERS)
    file(READ "${SOURCE_DIR}/${header}" content)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${content}")
    foreach(include IN LISTS includes)
        string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" name "${include}")
        if(NOT name IN_LIST HEADERS)
            message(FATAL_ERROR "${header} includes ${name}, which is not among the headers that the build id covers")
        endif()
    endforeach()
    string(APPEND text "${header}\n${content}")
endforeach()
string(SHA256 hash "${text}")
string(SUBSTRING "${hash}" 0 16 id)
set(source "// Written by the build (cmake/BuildId.cmake).\n#include \"process/BuildId.h\"\n\nnamespace process {\n\nextern const char kBuildId[] = \"${id}\";\n\n} // namespace process\n")
set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL source)
    file(WRITE "${OUTPUT}" "${source}")
endif()
file(TOUCH "${STAMP}")
