# Fails when a library's link closure (LINKS) holds one of FORBIDDEN.
cmake_minimum_required(VERSION 3.25)
foreach(name ${FORBIDDEN})
  if(name IN_LIST LINKS)
    message(FATAL_ERROR "links ${name}: ${LINKS}")
  endif()
endforeach()
message(STATUS "links: ${LINKS}")
