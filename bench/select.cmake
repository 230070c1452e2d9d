lf_benchmark(select_bench.cpp DEPS commands engine ops doc raster)
# OpenCV runs the same work in the same binary (libopencv-imgproc-dev).
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_link_libraries(select_bench PRIVATE opencv_core opencv_imgproc)
  target_compile_definitions(select_bench PRIVATE LF_HAVE_OPENCV=1)
endif()
