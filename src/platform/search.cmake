# Drives and folders for the search window: mounted volumes and fast folder listing.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Folders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Folders.h
    ${CMAKE_CURRENT_LIST_DIR}/Volumes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Volumes.h
)
