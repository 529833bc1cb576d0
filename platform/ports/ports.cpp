// ports.cpp: placeholder until the layer lands.
