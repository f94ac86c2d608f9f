# Opening, probing, compositions, readers and generators.
list(APPEND ZELVO_MEDIA_SOURCES)
list(APPEND ZELVO_MEDIA_TEST_SOURCES)
