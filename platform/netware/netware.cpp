// netware.cpp: placeholder until the layer lands.
