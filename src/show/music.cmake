# The background music player's start operation and completion handler.
target_sources(show_engine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MusicPlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MusicPlayer.h
)
