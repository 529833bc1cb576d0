// video.cpp: placeholder until the layer lands.
