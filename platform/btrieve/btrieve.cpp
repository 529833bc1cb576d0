// btrieve.cpp: placeholder until the layer lands.
