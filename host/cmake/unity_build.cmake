# Each target compiles its files in batches, one translation unit per batch:
# most of a file's compile time is the headers it shares with its neighbours
# (the toolkit's, the engine's, GoogleTest's, the JSON library's), so a clean
# build takes about half the processor time. A build that changes one file
# often may turn it off: -DCMAKE_UNITY_BUILD=OFF. With batching on, names
# private to a file (anonymous namespaces, static functions) must differ
# across the files of its target.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
