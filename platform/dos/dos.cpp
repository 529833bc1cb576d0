// dos.cpp: placeholder until the layer lands.
