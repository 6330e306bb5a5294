# The picture decoders behind platform/Picture.h.
target_sources(platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/picture/ByteView.h
    ${CMAKE_CURRENT_LIST_DIR}/picture/BmpDecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/BmpDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/picture/BmpRle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/BmpRle.h
    ${CMAKE_CURRENT_LIST_DIR}/picture/IconDecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/IconDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/picture/PictureCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/PictureCache.h
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfBitmaps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfDrawing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfObjects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfPlayback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfPlayback.h
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfPlayer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfRegions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfPlayer.h
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfRecords.h
    ${CMAKE_CURRENT_LIST_DIR}/picture/WmfText.cpp
)
target_include_directories(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR})
