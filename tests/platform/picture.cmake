# The picture loader: decoders, cache, and a sweep over the shared corpus.
tsukimi3_test(picture_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/picture/PictureFixtures.cpp
        ${CMAKE_CURRENT_LIST_DIR}/picture/PictureFixtures.h
        ${CMAKE_CURRENT_LIST_DIR}/picture/bmp_decoder_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/picture/icon_decoder_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/picture/picture_loader_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/picture/picture_sweep_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/picture/wmf_player_test.cpp
    LIBS platform)
