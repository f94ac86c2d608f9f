# Tests of microphones, cameras, devices and audio processing.
