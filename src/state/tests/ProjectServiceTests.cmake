# Tests of the project and style-preset services.
