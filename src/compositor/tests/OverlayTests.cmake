# Tests of the overlay and animated-background drawing.
