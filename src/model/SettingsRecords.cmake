# Export, view keyframes, cursor, captions, background, brand, opening slide and small settings.
# Paths relative to src/model.
list(APPEND ZELVO_MODEL_SOURCES)
list(APPEND ZELVO_MODEL_TEST_SOURCES)
